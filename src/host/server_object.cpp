/*
 * Creates objects by program id for scripts and fits request objects to the page's settings before
 * they are handed out. A call by name enters through the dispatch table, whose handler turns the
 * argument to text and calls createObject, the same method typed callers use. The settings sit
 * behind a shared pointer that may be null, in which case every object is returned as activation
 * made it.
 */
#include "host/server_object.h"

#include "automation/activation.h"
#include "automation/dispatch_table.h"
#include "automation/error_info.h"
#include "automation/implements.h"
#include "automation/text_compare.h"
#include "automation/variant_coerce.h"
#include "platform/request_address_policy.h"
#include "platform/request_body_limit.h"
#include "platform/request_cancellation.h"
#include "request_with_settings.h"

namespace tevrak::host {

using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;

HResult ServerObject::createObject(std::string_view progId, IDispatch** object) noexcept {
  if (!object) return automation::code::kPointer;
  *object = nullptr;
  // Activation and check report failure by throwing, and an exception must not leave a noexcept
  // method, so the work runs inside statusOf. The caller's pointer stays null unless the last step
  // is reached.
  return automation::statusOf([&] {
    automation::Ref<IDispatch> created = automation::createObject(progId);
    // Known by what it can do as well as by name, since a page may name the
    // class by its id.
    automation::Ref<platform::IRequestAddressPolicy> policy;
    const bool canKeepToPublicAddresses =
        automation::succeeded(created->queryInterface(platform::IRequestAddressPolicy::kIid, policy.putVoid()));
    const bool isRequest =
        canKeepToPublicAddresses || automation::equalsIgnoringAsciiCase(progId, "MSXML2.serverXMLHTTP");
    if (requestSettings_ && requestSettings_->publicAddressesOnly && isRequest) {
      // A request object that cannot keep to public addresses is not handed out.
      if (!canKeepToPublicAddresses) return automation::code::kNoInterface;
      automation::check(policy->keepToPublicAddresses());
    }
    // Cancellation and the body limit are optional abilities: an object without the interface is
    // still handed out, unlike the address policy above.
    if (requestSettings_ && requestSettings_->cancelled && isRequest) {
      automation::Ref<platform::IRequestCancellation> cancellation;
      if (automation::succeeded(
              created->queryInterface(platform::IRequestCancellation::kIid, cancellation.putVoid()))) {
        automation::check(cancellation->cancelWhen(requestSettings_->cancelled));
      }
    }
    if (requestSettings_ && requestSettings_->maxBodyBytes && isRequest) {
      automation::Ref<platform::IRequestBodyLimit> limit;
      if (automation::succeeded(created->queryInterface(platform::IRequestBodyLimit::kIid, limit.putVoid()))) {
        automation::check(limit->limitBodyTo(*requestSettings_->maxBodyBytes));
      }
    }
    if (requestSettings_ && requestSettings_->changesAnything() && isRequest) {
      // Wrapped last, because the queries above must reach the created object itself. The wrapper
      // shares the settings pointer rather than a copy.
      created = automation::makeObject<internal::RequestWithSettings>(std::move(created), requestSettings_);
    }
    *object = created.detach();
    return automation::code::kOk;
  });
}

const DispatchTable<ServerObject>& ServerObject::dispatchTable() {
  static constexpr DispatchMember<ServerObject> kMembers[] = {
      {"CreateObject", 1, InvokeKind::Method, 1,
       [](ServerObject& self, InvokeKind, std::span<Variant> arguments) {
         automation::Ref<IDispatch> object;
         automation::check(self.createObject(automation::toText(arguments[0]), object.put()));
         return Variant(std::move(object));
       }},
  };
  // Built once, on the first call; the language makes that initialisation thread safe.
  static const DispatchTable<ServerObject> kTable{kMembers};
  return kTable;
}

}  // namespace tevrak::host
