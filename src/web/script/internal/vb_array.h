// VBArray: automation arrays as scripts of the platform's dialect see them.
// Every array result reaches the script as a VBArray object, and
// "new VBArray(x)" accepts one (or a script array), so pages written for
// that dialect run unchanged:
//   toArray()      a script array of the elements, lower to upper bound
//   lbound(), ubound()   the bounds (dimension 1, the only one)
//   getItem(i)     one element
//   dimensions()   1, or 0 for the array that was never given bounds
// Bounds of the array without bounds, and indices outside the bounds, raise
// the subscript-out-of-range error.
#pragma once

#include <duktape.h>

#include "automation/variant_array.h"

namespace tevrak::web::script {

// Defines the global VBArray constructor.
void installVbArray(duk_context* context);

// Pushes a VBArray object holding a copy of array.
void pushVbArray(duk_context* context, automation::VariantArray array);

// The array of the VBArray object at index; null for any other value.
const automation::VariantArray* vbArrayAt(duk_context* context, duk_idx_t index);

}  // namespace tevrak::web::script
