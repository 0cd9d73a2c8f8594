// Errors across the script boundary. An automation error reaches the script
// as an Error whose "number" is the automation code (as a signed 32-bit
// number, as the platform's script dialect shows it) and whose
// "description" and "message" are its text. Every native function of ours
// runs its body through nativeCall(), which turns what the body throws
// into such an error; the engine's own unwinding passes through untouched.
#pragma once

#include <duktape.h>

#include <new>
#include <string>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::web::script {

// Throws the time-out into the script when its deadline has expired, so a
// script out of time starts no more calls of ours (a fetch, a method).
void refuseWhenOutOfTime(duk_context* context);

// Throws into the script (never returns).
[[noreturn]] void throwScriptError(duk_context* context, const automation::AutomationError& error);

template <typename Body>
duk_ret_t nativeCall(duk_context* context, Body body) {
  automation::AutomationError error = automation::AutomationError::failure("");
  try {
    refuseWhenOutOfTime(context);
    return body();
  } catch (const automation::AutomationError& thrown) {
    error = thrown;
  } catch (const std::bad_alloc&) {
    error = automation::AutomationError::outOfMemory();
  } catch (const std::exception& thrown) {
    error = automation::AutomationError::failure(thrown.what());
  }
  // Outside the handlers, so the C++ exception is gone before the engine unwinds.
  throwScriptError(context, error);
}

// What an uncaught script error says, and where in the page it was raised.
struct ScriptFailure {
  std::string message;  // "TypeError: ..." or the automation error's text
  int scriptLine = 0;   // 0 when unknown
  bool timedOut = false;
};

// Reads the error value at index (anything a script may throw) for the
// script compiled under fileName.
ScriptFailure readScriptFailure(duk_context* context, duk_idx_t index, std::string_view fileName);

}  // namespace tevrak::web::script
