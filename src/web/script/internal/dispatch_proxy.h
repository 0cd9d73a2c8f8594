// Dispatch proxies: automation objects in a script. A proxy looks its
// members up by name through the object's dispatch interface:
//   x.name(a, b)   invokes name as a method (or a parameterised property)
//                  with every argument by reference; where the page passed
//                  a variable (by_reference_calls.h), what the object wrote
//                  back is stored in that variable;
//   x.name         reads a property that takes no arguments, else gives the
//                  method to call;
//   x.name = v     writes a property.
// Results come back as value_conversion.h says; a failed call throws the
// object's error into the script (script_error.h). The proxy holds one
// reference to the object until the engine frees it.
#pragma once

#include <duktape.h>

#include "automation/dispatch.h"
#include "automation/ref.h"

namespace tevrak::web::script {

// Defines the global function that the call rewriting uses.
void installDispatchProxies(duk_context* context);

void pushDispatchProxy(duk_context* context, automation::Ref<automation::IDispatch> object);

// The object behind the proxy at index (not a new reference); null for any
// other value.
automation::IDispatch* dispatchAt(duk_context* context, duk_idx_t index);

}  // namespace tevrak::web::script
