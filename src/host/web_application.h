// WebApplication and Page: the in-process host. One application owns the
// application store that all its pages share; each page has its own request,
// response, session and server objects and a scripting context that hands
// them out. Pages may live on different threads; the store is safe for that.
#pragma once

#include <memory>

#include "automation/ref.h"
#include "host/application_store.h"
#include "host/request_settings.h"

namespace tevrak::host {

class Page {
 public:
  // The scripting context to pass to a component's OnStartPage.
  const automation::Ref<IDispatch>& scriptingContext() const noexcept { return context_; }
  const automation::Ref<IServer>& server() const noexcept { return server_; }
  // What this page's request objects are made to do; changes apply to the
  // calls made after them.
  RequestSettings& requestSettings() noexcept { return *requestSettings_; }

 private:
  friend class WebApplication;
  Page(const automation::Ref<ApplicationStore>& application, const RequestSettings& requestSettings);

  std::shared_ptr<RequestSettings> requestSettings_;
  automation::Ref<IServer> server_;
  automation::Ref<IDispatch> context_;
};

class WebApplication {
 public:
  // Every page starts with pageRequestSettings: a server that serves the
  // public sets publicAddressesOnly here once, for every page it runs.
  explicit WebApplication(const RequestSettings& pageRequestSettings = {});

  Page newPage() const { return Page(application_, pageRequestSettings_); }
  const automation::Ref<ApplicationStore>& application() const noexcept { return application_; }
  const RequestSettings& pageRequestSettings() const noexcept { return pageRequestSettings_; }

 private:
  automation::Ref<ApplicationStore> application_;
  RequestSettings pageRequestSettings_;
};

}  // namespace tevrak::host
