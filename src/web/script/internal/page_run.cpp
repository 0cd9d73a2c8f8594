/*
 * Keeps the state of one running page and pairs each start with its end. Objects that accept
 * OnStartPage join a list, which the destructor walks backwards with OnEndPage before it gives
 * back the counted application locks. The session is looked up or created when first asked for and
 * then held. Native functions find the run through a thread-local pointer that CurrentPageRun sets
 * and clears.
 */
#include "page_run.h"

#include <array>

#include "automation/dispatch_client.h"
#include "automation/error_info.h"

namespace tevrak::web::script {

using automation::IDispatch;
using automation::InvokeKind;
using automation::Ref;
using automation::Variant;

namespace {
thread_local PageRun* current = nullptr;
}

PageRun::PageRun(const PageRequest& request, PageResponse& response, PageServices& services, ScriptDeadline& deadline)
    : request_(request),
      response_(response),
      services_(services),
      deadline_(deadline),
      page_(services.application.newPage()),
      application_(services.application.application()) {}

PageRun::~PageRun() {
  std::array<Variant, 0> none;
  for (auto object = bound_.rbegin(); object != bound_.rend(); ++object) {
    automation::DispId id = 0;
    if (automation::succeeded((*object)->getIdOfName("OnEndPage", &id)) &&
        automation::failed((*object)->invoke(id, InvokeKind::Method, none, nullptr))) {
      // OnEndPage cannot fail by contract; a failure has nobody to reach.
      (void)automation::takeErrorInfo();
    }
  }
  // The store's unlock cannot fail.
  for (; applicationLocks_ > 0; --applicationLocks_) (void)application_->unlock();
}

Ref<IDispatch> PageRun::createObject(std::string_view progId) {
  Ref<IDispatch> object;
  automation::check(page_.server()->createObject(progId, object.put()));
  automation::DispId id = 0;
  if (automation::succeeded(object->getIdOfName("OnStartPage", &id))) {
    std::array<Variant, 1> context{Variant(page_.scriptingContext())};
    automation::check(object->invoke(id, InvokeKind::Method, context, nullptr));
    // Listed only once OnStartPage has been accepted, so the destructor sends OnEndPage to started
    // objects alone.
    bound_.push_back(object);
  } else {
    (void)automation::takeErrorInfo();
  }
  return object;
}

Session& PageRun::session() {
  // An id that the store does not find falls through to a new session, whose id then goes out with
  // the response.
  if (!session_ && request_.sessionId) session_ = services_.sessions.find(*request_.sessionId);
  if (!session_) {
    session_ = services_.sessions.create();
    response_.newSessionId = session_->id();
  }
  return *session_;
}

void PageRun::abandonSession() {
  if (request_.sessionId) services_.sessions.abandon(*request_.sessionId);
  // The held session can have another id than the cookie's, when that one was not found, so both
  // are abandoned.
  if (session_) {
    services_.sessions.abandon(session_->id());
    session_->clear();
  }
}

void PageRun::lockApplication() {
  automation::check(application_->lock());
  // Counted after the lock is checked, so a failed lock is not given back later.
  ++applicationLocks_;
}

void PageRun::unlockApplication() {
  if (applicationLocks_ == 0) return;
  // Lowered before the call, so the destructor does not repeat an unlock that failed here.
  --applicationLocks_;
  automation::check(application_->unlock());
}

void PageRun::end() noexcept {
  ended_ = true;
  deadline_.end();
}

PageRun& currentPageRun() { return *current; }

CurrentPageRun::CurrentPageRun(PageRun& run) noexcept { current = &run; }
// Clears to null and not to an earlier run, so these scopes must not be nested on one thread.
CurrentPageRun::~CurrentPageRun() { current = nullptr; }

}  // namespace tevrak::web::script
