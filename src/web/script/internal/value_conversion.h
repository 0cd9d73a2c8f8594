// Values between automation and the script, as the automation types say:
//   Empty -> undefined; 16- and 32-bit integers and doubles -> numbers;
//   Booleans -> booleans; strings -> strings; byte arrays -> Uint8Array;
//   arrays -> VBArray objects (vb_array.h); objects -> dispatch proxies
//   (dispatch_proxy.h); a by-reference variant -> its value.
// Back: undefined and null -> Empty; a whole number -> a 16-bit integer when
// it fits, else a 32-bit one when it fits, else a double; strings (made
// valid UTF-8), Booleans, Uint8Array and other buffers -> byte arrays;
// VBArray objects and script arrays -> arrays; dispatch proxies -> their
// object. Any other object is a type mismatch.
#pragma once

#include <duktape.h>

#include "automation/variant.h"

namespace tevrak::web::script {

void pushVariant(duk_context* context, const automation::Variant& value);

// Throws AutomationError (type mismatch) for a value with no automation
// form, and for script arrays nested deeper than a page would need.
automation::Variant variantAt(duk_context* context, duk_idx_t index);

}  // namespace tevrak::web::script
