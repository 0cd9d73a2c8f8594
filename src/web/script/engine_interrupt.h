// Makes the engine running on context check its deadline at its next
// instruction rather than after its usual count. Only from the thread that
// runs the engine (from inside it: an allocation of its heap, say), since
// it sets a counter that the engine reads and writes without a lock.
#pragma once

#include <duktape.h>

void tevrakInterruptSoon(duk_context* context) noexcept;
