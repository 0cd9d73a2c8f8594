// Makes the engine running on context check its deadline at its next
// instruction rather than after its usual count. Safe to call from another
// thread while the engine runs (it sets one counter the engine reads); the
// caller keeps context alive while it calls.
#pragma once

#include <duktape.h>

void tevrakInterruptSoon(duk_context* context) noexcept;
