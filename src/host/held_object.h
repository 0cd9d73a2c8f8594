// HeldObject<I>: the request, response and session objects of a page. The
// component holds them and never calls them, so they answer no member.
#pragma once

#include "automation/dispatch_table.h"
#include "automation/error_info.h"
#include "automation/implements.h"
#include "host/host_interfaces.h"

namespace tevrak::host {

template <typename Interface>
class HeldObject final : public automation::Implements<HeldObject<Interface>, Interface> {
 public:
  HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override {
    (void)id;
    return automation::statusOf(
        [&] { return automation::statusFromError(automation::AutomationError::unknownName(name)); });
  }
  HResult invoke(automation::DispId, automation::InvokeKind, std::span<Variant>, Variant*) noexcept override {
    return automation::code::kMemberNotFound;
  }
};

using RequestObject = HeldObject<IRequest>;
using ResponseObject = HeldObject<IResponse>;
using SessionObject = HeldObject<ISessionObject>;

}  // namespace tevrak::host
