// ServerObject: the in-process host's server object. CreateObject goes
// through activation, so the platform objects that the registry names (the
// request object, the text stream, the regular expression) are the ones a
// page gets.
#pragma once

#include "automation/dispatch_object.h"
#include "host/host_interfaces.h"

namespace tevrak::host {

class ServerObject final : public automation::DispatchObject<ServerObject, IServer> {
 public:
  HResult createObject(std::string_view progId, IDispatch** object) noexcept override;

  // By name: CreateObject(progId).
  static const automation::DispatchTable<ServerObject>& dispatchTable();
};

}  // namespace tevrak::host
