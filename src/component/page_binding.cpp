// OnStartPage and OnEndPage: binding a friendLink object to a page.
#include <array>

#include "automation/dispatch_client.h"
#include "automation/error_info.h"
#include "component/friend_link.h"

namespace tevrak::component {

using automation::AutomationError;
using automation::Ref;

namespace {

// Reads the context's property of that name and narrows it to the host's
// interface for it; a value that is no such object fails the binding.
template <typename Interface>
Ref<Interface> readIntrinsic(IDispatch& context, std::string_view name) {
  std::array<Variant, 0> noArguments;
  Variant value = automation::invokeByName(&context, name, automation::InvokeKind::PropertyGet, noArguments);
  if (value.kind() != automation::VariantKind::Object || !value.asObject())
    throw AutomationError::objectRequired(std::string("the scripting context's ") + std::string(name));
  Ref<Interface> narrowed = value.asObject().template tryAs<Interface>();
  if (!narrowed) {
    throw AutomationError::withCode(
        automation::code::kNoInterface,
        "The scripting context's " + std::string(name) + " does not support the host's interface for it");
  }
  return narrowed;
}

}  // namespace

void friendLink::bindIntrinsics(IDispatch& context) {
  // Each field is replaced as soon as its object is read, so a failure
  // leaves the earlier fields bound to the new page and the rest as they were.
  heldApplication = readIntrinsic<host::IApplicationObject>(context, "Application");
  heldRequest = readIntrinsic<host::IRequest>(context, "Request");
  heldResponse = readIntrinsic<host::IResponse>(context, "Response");
  heldServer = readIntrinsic<host::IServer>(context, "Server");
  heldSession = readIntrinsic<host::ISessionObject>(context, "Session");
}

HResult friendLink::OnStartPage(IDispatch** PassedScriptingContext) noexcept {
  return automation::statusOf([&] {
    if (!PassedScriptingContext || !*PassedScriptingContext) throw AutomationError::objectNotSet();
    Ref<IDispatch> context(*PassedScriptingContext);
    bindIntrinsics(*context);
    return automation::code::kOk;
  });
}

HResult friendLink::OnEndPage() noexcept {
  heldApplication.reset();
  heldRequest.reset();
  heldResponse.reset();
  heldServer.reset();
  heldSession.reset();
  return automation::code::kOk;
}

}  // namespace tevrak::component
