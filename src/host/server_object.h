// ServerObject: the in-process host's server object. CreateObject goes
// through activation, so the platform objects that the registry names (the
// request object, the text stream, the regular expression) are the ones a
// page gets; the request object comes wrapped in the page's
// RequestSettings when they change anything.
#pragma once

#include <memory>

#include "automation/dispatch_object.h"
#include "host/host_interfaces.h"
#include "host/request_settings.h"

namespace tevrak::host {

class ServerObject final : public automation::DispatchObject<ServerObject, IServer> {
 public:
  explicit ServerObject(std::shared_ptr<RequestSettings> requestSettings = nullptr)
      : requestSettings_(std::move(requestSettings)) {}

  HResult createObject(std::string_view progId, IDispatch** object) noexcept override;

  // By name: CreateObject(progId).
  static const automation::DispatchTable<ServerObject>& dispatchTable();

 private:
  std::shared_ptr<RequestSettings> requestSettings_;
};

}  // namespace tevrak::host
