/*
 * Keeps one hiredis connection alive behind command, tryCommand and pipeline. Each of these loops:
 * ensureConnected opens context_ if it is empty, the commands go out, and a break or a LOADING
 * answer goes to broke, which drops context_ so that the next round connects afresh and sends
 * again. Two clocks limit this: ensureConnected has a deadline for one outage, and broke measures
 * from the first break a call met, over all its rounds. A refused login or a missing database
 * throws out of connectOnce and is not tried again.
 */
#include "distributed/redis_connection.h"

#include <sys/time.h>

#include <algorithm>
#include <thread>

#include "automation/automation_error.h"

namespace tevrak::distributed {

using automation::AutomationError;
using Clock = std::chrono::steady_clock;

namespace {

// Splits the time into whole seconds and the rest in microseconds: 1500 ms gives 1 s and 500000
// us.
timeval timevalOf(std::chrono::milliseconds duration) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(duration.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
  return value;
}

// The argument list in the two parallel arrays hiredis takes. The pointers look into the caller's
// strings, so those must stay alive and unchanged until the call is made. The lengths go along, so
// an argument may hold zero bytes.
struct Arguments {
  std::vector<const char*> pointers;
  std::vector<std::size_t> lengths;

  explicit Arguments(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
      pointers.push_back(argument.data());
      lengths.push_back(argument.size());
    }
  }
  int count() const { return static_cast<int>(pointers.size()); }
};

// A server that is starting up from its files answers LOADING for a while.
bool isPassing(const RedisReply& reply) { return reply.isError() && reply.view().text().starts_with("LOADING"); }

// Rounds up, so that a short wait is not reported as 0 s: 1 ms gives 1, 1500 ms gives 2 and 2000
// ms stays 2.
long long secondsOf(std::chrono::milliseconds duration) { return (duration.count() + 999) / 1000; }

}  // namespace

void throwReplyError(const std::string& doing, const RedisReply& reply) {
  throw AutomationError::failure(doing + ": Redis: " + std::string(reply.view().text()));
}

RedisConnection::RedisConnection(ConnectionOptions options) : options_(std::move(options)) { ensureConnected(); }

RedisConnection::~RedisConnection() = default;

void RedisConnection::say(const std::string& text) const {
  if (options_.log) options_.log(text);
}

// Returns null with reason filled in for a failure that ensureConnected may try again, and throws
// for one that another attempt would not mend. The context is handed over after login and database
// selection, so a half-prepared connection does not reach context_.
RedisConnection::Context RedisConnection::connectOnce(std::string& reason) {
  const RedisUrl& url = options_.url;
  Context context(redisConnectWithTimeout(url.host.c_str(), url.port, timevalOf(std::chrono::milliseconds(5000))));
  if (!context) throw AutomationError::outOfMemory();
  if (context->err) {
    reason = context->errstr;
    return nullptr;
  }
  if (redisSetTimeout(context.get(), timevalOf(options_.commandTimeout)) != REDIS_OK) {
    reason = "cannot set the time-out";
    return nullptr;
  }
  // Gives nullopt, with reason set, when the connection failed under the command; an error reply
  // from Redis comes back as a reply for the caller to judge.
  const auto send = [&](const std::vector<std::string>& arguments) -> std::optional<RedisReply> {
    Arguments argv(arguments);
    RedisReply reply(static_cast<redisReply*>(
        redisCommandArgv(context.get(), argv.count(), argv.pointers.data(), argv.lengths.data())));
    if (!reply.view().isNil() || !context->err) return reply;
    reason = context->errstr;
    return std::nullopt;
  };
  // The login goes before SELECT, since a server that asks for a password refuses other commands
  // until then. AUTH takes the password alone or the user before it.
  if (!url.password.empty()) {
    std::vector<std::string> auth{"AUTH"};
    if (!url.user.empty()) auth.push_back(url.user);
    auth.push_back(url.password);
    const auto reply = send(auth);
    if (!reply) return nullptr;
    if (reply->isError()) {
      // Not passing: the same login will be refused again.
      throw AutomationError::withCode(
          automation::code::kAccessDenied,
          "Redis at " + url.redacted() + " refused the login: " + std::string(reply->view().text()));
    }
  }
  // A new connection starts in database 0, so SELECT is needed just for the others, and again on
  // each reconnection.
  if (url.database != 0) {
    const auto reply = send({"SELECT", std::to_string(url.database)});
    if (!reply) return nullptr;
    if (reply->isError()) {
      throw AutomationError::invalidArgument("Redis at " + url.redacted() + " has no database " +
                                             std::to_string(url.database) + ": " + std::string(reply->view().text()));
    }
  }
  return context;
}

void RedisConnection::ensureConnected() {
  if (context_) return;
  const auto deadline = Clock::now() + options_.wait;
  auto pause = std::chrono::milliseconds(100);
  bool said = false;
  for (;;) {
    std::string reason;
    context_ = connectOnce(reason);
    if (context_) {
      // The first connection is not counted, so reconnections() stays 0 until a later one replaces
      // it.
      if (everConnected_) {
        ++reconnections_;
        say("redis: connected again to " + options_.url.redacted());
      }
      everConnected_ = true;
      return;
    }
    const auto now = Clock::now();
    // Checked after an attempt, so even a wait of 0 tries once. stopRequested is looked at between
    // attempts and does not cut a sleep or a connect short.
    if (now >= deadline || (options_.stopRequested && options_.stopRequested())) {
      throw AutomationError::withCode(automation::code::kFail, "Redis at " + options_.url.redacted() +
                                                                   " did not answer for " +
                                                                   std::to_string(secondsOf(options_.wait)) + " s (" +
                                                                   reason + "); see --redis-wait");
    }
    if (!said) {
      say("redis: no connection to " + options_.url.redacted() + " (" + reason + "); trying again for up to " +
          std::to_string(secondsOf(options_.wait)) + " s");
      said = true;
    }
    // Sleeping no longer than what is left lets the last attempt fall close to the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(std::min(pause, left));
    // The pauses run 100, 200, 400, 800, 1600 and then 2000 ms each.
    pause = std::min(pause * 2, std::chrono::milliseconds(2000));
  }
}

// A connection that keeps breaking after it was made again counts as one
// that never came back.
void RedisConnection::broke(std::optional<std::chrono::steady_clock::time_point>& since, const std::string& reason) {
  const auto now = Clock::now();
  // Set at the first break and kept by the caller for the whole call, so short successful
  // reconnections in between do not start the wait anew.
  if (!since) since = now;
  context_.reset();
  if (now - *since > options_.wait) {
    throw AutomationError::withCode(automation::code::kFail, "Redis at " + options_.url.redacted() +
                                                                 " did not answer for " +
                                                                 std::to_string(secondsOf(options_.wait)) + " s (" +
                                                                 reason + "); see --redis-wait");
  }
}

RedisReply RedisConnection::tryCommand(const std::vector<std::string>& arguments) {
  std::optional<Clock::time_point> brokenSince;
  for (;;) {
    ensureConnected();
    Arguments argv(arguments);
    RedisReply reply(static_cast<redisReply*>(
        redisCommandArgv(context_.get(), argv.count(), argv.pointers.data(), argv.lengths.data())));
    // Looked at before the reply, which may be null here.
    if (context_->err) {
      // Broken: the reply, if any, cannot be trusted.
      const std::string reason = context_->errstr;
      // The reason was copied because broke frees the context that holds errstr.
      say("redis: the connection to " + options_.url.redacted() + " broke (" + reason + ")");
      broke(brokenSince, reason);
      continue;
    }
    if (isPassing(reply)) {
      // A loading server also costs the connection, so the next round counts as a reconnection.
      broke(brokenSince, "loading");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    return reply;
  }
}

RedisReply RedisConnection::command(const std::vector<std::string>& arguments) {
  RedisReply reply = tryCommand(arguments);
  if (reply.isError()) throwReplyError(arguments.empty() ? std::string("Redis") : arguments.front(), reply);
  return reply;
}

std::vector<RedisReply> RedisConnection::pipeline(const std::vector<std::vector<std::string>>& commands) {
  std::optional<Clock::time_point> brokenSince;
  for (;;) {
    ensureConnected();
    bool broken = false;
    for (const auto& arguments : commands) {
      Arguments argv(arguments);
      // Appending just fills the output buffer; the first redisGetReply writes it out. Replies
      // then come in the order of the commands, which callers rely on to match them by index.
      if (redisAppendCommandArgv(context_.get(), argv.count(), argv.pointers.data(), argv.lengths.data()) != REDIS_OK) {
        broken = true;
        break;
      }
    }
    std::vector<RedisReply> replies;
    for (std::size_t i = 0; !broken && i < commands.size(); ++i) {
      void* reply = nullptr;
      if (redisGetReply(context_.get(), &reply) != REDIS_OK) {
        broken = true;
        break;
      }
      replies.emplace_back(static_cast<redisReply*>(reply));
      // Ends the reading loop as a break does. The replies gathered so far are dropped with this
      // round's vector, and the whole batch is sent again.
      if (isPassing(replies.back())) broken = true;
    }
    if (!broken) return replies;
    const std::string reason = context_->err ? std::string(context_->errstr) : std::string("loading");
    say("redis: the connection to " + options_.url.redacted() + " broke (" + reason + ")");
    broke(brokenSince, reason);
    if (reason == "loading") std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace tevrak::distributed
