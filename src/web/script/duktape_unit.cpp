// The engine's source (our configured copy, see duktape.cmake), and the one
// function of ours that needs its internals.
#include "duktape.cpp"
#include "web/script/engine_interrupt.h"

void tevrakInterruptSoon(duk_context* context) noexcept {
  // The executor counts down to its next check; at zero it checks at once.
  reinterpret_cast<duk_hthread*>(context)->interrupt_counter = 0;
}
