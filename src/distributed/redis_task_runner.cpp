/*
 * Runs an audit's tasks through Redis streams. submit just stores a task in pending_ under a new
 * id; finish then sets up the run key, sends the tasks in batches and loops, renewing the key and
 * reading results, until pending_ is empty, the user stops or Redis fails. deliver takes a task
 * out of pending_ and calls its callback; what remains at the end is answered as not run. A
 * pending task's entry field ties the steps together: empty means unsent, and otherwise it names
 * the stream entry that cleanUp takes back.
 */
#include "distributed/redis_task_runner.h"

#include <map>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "audit/partner_check.h"
#include "distributed/redis_keys.h"
#include "distributed/task_stream.h"

namespace tevrak::distributed {

using audit::CallFailure;
using audit::MetricAnswer;
using audit::MetricTask;
using audit::PageAnswer;
using audit::PageTask;
using automation::AutomationError;

namespace {

// Tasks go out in batches of this many per round trip.
constexpr std::size_t kSendBatch = 256;
constexpr const char* kReadBatch = "512";

// The answer to a page whose call failed: the fetch and failures of an unchecked partner, and one
// default judgment for each of the task's domains, so that the two lists keep the same length.
PageAnswer failedPage(const PageTask& task, const CallFailure& failure) {
  const audit::PartnerResult unchecked = audit::uncheckedPartner(task.link, failure);
  PageAnswer answer;
  answer.fetch = unchecked.fetch;
  answer.failures = unchecked.failures;
  answer.judgments.resize(task.domains.size());
  return answer;
}

// Walks the key space with SCAN and counts the worker keys. SCAN may return a key twice, so the
// number is an estimate, used for the statistics and the warning about no workers.
unsigned countWorkers(RedisConnection& connection) {
  unsigned workers = 0;
  std::string cursor = "0";
  // Bounded: a server with a million such keys is not worth counting.
  for (int round = 0; round < 100; ++round) {
    const RedisReply reply = connection.command({"SCAN", cursor, "MATCH", kWorkerKeyPattern, "COUNT", "1000"});
    // A SCAN reply is a pair, the next cursor and the keys found. A page without keys does not end
    // the scan; cursor 0 does.
    cursor = std::string(reply.view()[0].text());
    workers += static_cast<unsigned>(reply.view()[1].size());
    if (cursor == "0") break;
  }
  return workers;
}

}  // namespace

// Sixteen hexadecimal digits, four random bits each, make 64 bits.
std::string newRunId() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string id;
  for (int i = 0; i < 16; ++i) id.push_back("0123456789abcdef"[digit(device)]);
  return id;
}

RedisTaskRunner::RedisTaskRunner(RedisRunOptions options)
    : options_(std::move(options)), connection_(options_.connection), run_(newRunId()) {}

RedisTaskRunner::~RedisTaskRunner() { cleanUp(); }

std::optional<AutomationError> RedisTaskRunner::failure() const {
  const automation::MutexLock lock(mutex_);
  return failure_;
}

RedisRunStatistics RedisTaskRunner::statistics() const {
  const automation::MutexLock lock(mutex_);
  return statistics_;
}

void RedisTaskRunner::submit(PageTask task, PageDone done) {
  const automation::MutexLock lock(mutex_);
  // Pages and metrics share one counter, so a page and then a metric get the run's id with ":p0"
  // and ":m1".
  const std::string id = run_ + ":p" + std::to_string(nextId_++);
  pending_.emplace(id, Pending{std::move(task), std::move(done), {}, {}});
  ++statistics_.tasks;
}

void RedisTaskRunner::submit(MetricTask task, MetricDone done) {
  const automation::MutexLock lock(mutex_);
  const std::string id = run_ + ":m" + std::to_string(nextId_++);
  pending_.emplace(id, Pending{std::move(task), {}, std::move(done), {}});
  ++statistics_.tasks;
}

// The run key, and the group the workers read the task stream in (made
// from the stream's start, so that no task sent before it is missed).
void RedisTaskRunner::prepareRun() {
  connection_.command({"SET", runKey(run_), "1", "PX", std::to_string(options_.runLifetime.count())});
  ensureWorkerGroup(connection_);
}

void RedisTaskRunner::sendUnsent() {
  std::vector<std::vector<std::string>> batch;
  // Pointers into pending_ stay good because a map does not move its nodes and nothing is erased
  // while sending.
  std::vector<Pending*> sent;
  const auto flush = [&] {
    if (batch.empty()) return;
    const std::vector<RedisReply> replies = connection_.pipeline(batch);
    for (std::size_t i = 0; i < replies.size(); ++i) {
      if (replies[i].isError()) throwReplyError("XADD", replies[i]);
      // XADD answers with the id of the new entry; replies come in batch order, so index i belongs
      // to sent[i].
      sent[i]->entry = std::string(replies[i].view().text());
    }
    batch.clear();
    sent.clear();
  };
  for (auto& [id, pending] : pending_) {
    if (!pending.entry.empty()) continue;
    const std::string payload = encodeTask(TaskEnvelope{run_, id, options_.settings, pending.task});
    batch.push_back(addTaskCommand(laneOf(pending.task), payload));
    sent.push_back(&pending);
    // With 600 tasks this sends 256 twice, and the flush after the loop sends the other 88.
    if (batch.size() == kSendBatch) flush();
  }
  flush();
}

// Renews the run key; false when it was gone (Redis lost it, or the audit
// stalled past its lifetime), after setting the run up again.
bool RedisTaskRunner::runSurvived() {
  const RedisReply renewed =
      connection_.command({"PEXPIRE", runKey(run_), std::to_string(options_.runLifetime.count())});
  // PEXPIRE answers 1 when the key was there and 0 when it was not.
  if (renewed.view().integer() == 1) return true;
  prepareRun();
  for (auto& [id, pending] : pending_) {
    // An empty entry marks the task as unsent, so sendUnsent takes up all that are still pending.
    pending.entry.clear();
    ++statistics_.resubmitted;
  }
  sendUnsent();
  return false;
}

void RedisTaskRunner::deliver(const TaskResult& result) {
  const auto found = pending_.find(result.id);
  if (found == pending_.end()) {
    ++statistics_.duplicates;
    return;
  }
  // Taken out before the callback runs, so a second result with this id finds nothing and counts
  // as a duplicate.
  Pending pending = std::move(found->second);
  pending_.erase(found);
  ++statistics_.answered;
  if (const auto* page = std::get_if<PageTask>(&pending.task)) {
    if (const auto* answer = std::get_if<PageAnswer>(&result.outcome)) {
      pending.pageDone(*answer);
    } else if (const auto* failure = std::get_if<CallFailure>(&result.outcome)) {
      pending.pageDone(failedPage(*page, *failure));
    } else {
      pending.pageDone(failedPage(
          *page, CallFailure{"redis", automation::code::kFail, "a worker answered a page task with a metric"}));
    }
  } else {
    MetricAnswer answer;
    if (const auto* metric = std::get_if<MetricAnswer>(&result.outcome)) {
      answer = *metric;
    } else if (const auto* failure = std::get_if<CallFailure>(&result.outcome)) {
      answer.failure = *failure;
    } else {
      answer.failure = CallFailure{"redis", automation::code::kFail, "a worker answered a metric task with a page"};
    }
    pending.metricDone(std::move(answer));
  }
}

void RedisTaskRunner::readResults(std::string& lastId) {
  std::vector<std::string> read;
  // Qualified because the member function of the same name hides the free one.
  for (const ResultEntry& result : distributed::readResults(connection_, run_, lastId, kReadBatch)) {
    // Moved on before decoding, so a malformed entry is passed over and does not come back in the
    // next read. It is also removed with the others below.
    lastId = result.id;
    read.push_back(result.id);
    if (!result.text) {
      ++statistics_.malformed;
      continue;
    }
    try {
      deliver(decodeResult(*result.text));
    } catch (const AutomationError&) {
      ++statistics_.malformed;
    }
  }
  // Read results take no memory while the run goes on.
  if (!read.empty()) connection_.command(removeResultsCommand(run_, read));
}

void RedisTaskRunner::answerRestNotRun() {
  // Whichever callback is set tells a page task from a metric task, as submit fills in one of the
  // two.
  while (!pending_.empty()) {
    auto node = pending_.extract(pending_.begin());
    Pending& pending = node.mapped();
    if (pending.pageDone) {
      PageAnswer answer;
      answer.notRun = true;
      pending.pageDone(std::move(answer));
    } else {
      MetricAnswer answer;
      answer.notRun = true;
      pending.metricDone(std::move(answer));
    }
  }
}

void RedisTaskRunner::finish(const std::function<bool()>& stopRequested) {
  // Held until finish returns, so failure() and statistics() called from another thread wait for
  // the end of the run. The callbacks and stopRequested run under it too.
  const automation::MutexLock lock(mutex_);
  try {
    // The run key must exist before the first task is sent, since workers drop tasks whose run has
    // no key.
    prepareRun();
    statistics_.workers = countWorkers(connection_);
    if (statistics_.workers == 0 && options_.connection.log) {
      options_.connection.log("redis: no worker is running on " + options_.connection.url.redacted() +
                              "; the tasks wait for one (tevrak worker --redis URL)");
    }
    sendUnsent();
    std::string lastId = "0-0";
    while (!pending_.empty()) {
      if (stopRequested && stopRequested()) break;
      // After a loss the results go to a stream begun anew, so reading starts from its beginning;
      // results read earlier were already removed.
      if (!runSurvived()) lastId = "0-0";
      readResults(lastId);
    }
  } catch (const AutomationError& error) {
    failure_ = error;
  }
  // Comes before the rest is answered, because cleanUp needs the entries in pending_ to know which
  // tasks to take back.
  cleanUp();
  answerRestNotRun();
}

// The tasks still waiting are taken back, so that no worker runs them
// after the audit is done; results of tasks in hand find no run key and
// are dropped by the workers.
void RedisTaskRunner::cleanUp() noexcept {
  // After a failure nothing is sent, as each command could wait out the whole reconnection time
  // again. The flag keeps the destructor from repeating what finish has done.
  if (cleaned_ || failure_) return;
  cleaned_ = true;
  try {
    std::vector<std::vector<std::string>> commands;
    // Grouped by lane, since each lane has its own stream and a removal command addresses one.
    std::map<std::string_view, std::vector<std::string>> sentByLane;
    for (const auto& [id, pending] : pending_) {
      if (!pending.entry.empty()) sentByLane[laneOf(pending.task)].push_back(pending.entry);
    }
    for (const auto& [lane, entries] : sentByLane) commands.push_back(removeTasksCommand(lane, entries));
    std::vector<std::string> keys{"DEL", runKey(run_), resultStream(run_)};
    for (const char* service : kServiceLanes) {
      keys.push_back(paceKey(run_, service));
      keys.push_back(inFlightKey(run_, service));
    }
    commands.push_back(std::move(keys));
    connection_.pipeline(commands);
  } catch (const AutomationError&) {
    // Redis is gone: the run key expires by itself, and the workers drop
    // the tasks of a run without one.
  }
}

}  // namespace tevrak::distributed
