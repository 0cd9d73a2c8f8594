// ServerObject: the in-process host's server object. CreateObject goes
// through activation, so the platform objects that the registry names (the
// request object, the text stream, the regular expression) are the ones a
// page gets.
#pragma once

#include "automation/implements.h"
#include "host/host_interfaces.h"

namespace tevrak::host {

class ServerObject final : public automation::Implements<ServerObject, IServer> {
 public:
  HResult createObject(std::string_view progId, IDispatch** object) noexcept override;

  // By name: CreateObject(progId).
  HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override;
  HResult invoke(automation::DispId id, automation::InvokeKind kind, std::span<Variant> arguments,
                 Variant* result) noexcept override;
};

}  // namespace tevrak::host
