// PageRun: one page being run: its request and response, its page of the
// in-process host, the objects bound to it, its session and the locks it
// holds on the application. The native functions of the intrinsic objects
// reach it through currentPageRun(); the engine sets it for the time of one
// page on the page's thread (the heap, and so every call into it, belongs
// to that thread).
#pragma once

#include <memory>
#include <vector>

#include "automation/ref.h"
#include "host/web_application.h"
#include "web/script/page_request.h"
#include "web/script/page_response.h"
#include "web/script/page_services.h"
#include "web/script/script_deadline.h"
#include "web/script/session_store.h"

namespace tevrak::web::script {

class PageRun {
 public:
  PageRun(const PageRequest& request, PageResponse& response, PageServices& services, ScriptDeadline& deadline);
  // Ends the page for every object bound to it (OnEndPage, last bound
  // first) and gives back the application locks the page still holds.
  ~PageRun();
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  const PageRequest& request() const noexcept { return request_; }
  PageResponse& response() noexcept { return response_; }
  const host::Page& page() const noexcept { return page_; }
  host::IApplicationObject& application() const noexcept { return *application_; }

  // Creates an object through the page's server object, as a page's
  // Server.CreateObject does, and binds it to the page (OnStartPage with
  // the page's scripting context) when it has that member.
  automation::Ref<automation::IDispatch> createObject(std::string_view progId);

  // The page's session, started (with a cookie) on first use.
  Session& session();
  void abandonSession();

  void lockApplication();
  // Does nothing when the page holds no lock.
  void unlockApplication();

  // Response.End: the script stops at once and the page is answered.
  void end() noexcept;
  bool ended() const noexcept { return ended_; }

 private:
  const PageRequest& request_;
  PageResponse& response_;
  PageServices& services_;
  ScriptDeadline& deadline_;
  host::Page page_;
  automation::Ref<host::IApplicationObject> application_;
  std::vector<automation::Ref<automation::IDispatch>> bound_;
  std::shared_ptr<Session> session_;
  int applicationLocks_ = 0;
  bool ended_ = false;
};

// The page running on this thread; only valid inside the engine's run.
PageRun& currentPageRun();

class CurrentPageRun {
 public:
  explicit CurrentPageRun(PageRun& run) noexcept;
  ~CurrentPageRun();
  CurrentPageRun(const CurrentPageRun&) = delete;
  CurrentPageRun& operator=(const CurrentPageRun&) = delete;
};

}  // namespace tevrak::web::script
