/*
 * Looks the name up and then invokes its id; check() throws at the first failed step, so an
 * unknown name never reaches invoke.
 */
#include "automation/dispatch_client.h"

namespace tevrak::automation {

Variant invokeByName(IDispatch* object, std::string_view name, InvokeKind kind, std::span<Variant> arguments) {
  if (!object) throw AutomationError::objectNotSet();
  DispId id = 0;
  check(object->getIdOfName(name, &id));
  Variant result;
  check(object->invoke(id, kind, arguments, &result));
  return result;
}

}  // namespace tevrak::automation
