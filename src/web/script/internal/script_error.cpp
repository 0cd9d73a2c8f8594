#include "script_error.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "web/script/engine_heap_data.h"

namespace tevrak::web::script {

void refuseWhenOutOfTime(duk_context* context) {
  duk_memory_functions functions{};
  duk_get_memory_functions(context, &functions);
  const auto* data = static_cast<const EngineHeapData*>(functions.udata);
  if (data && (data->deadline.expired() || data->memory.exhausted()))
    throw automation::AutomationError::failure("the script is stopped: it is out of its time or memory");
}

void throwScriptError(duk_context* context, const automation::AutomationError& error) {
  const std::string& description = error.description();
  duk_push_error_object(context, DUK_ERR_ERROR, "%s", description.c_str());
  duk_push_int(context, static_cast<std::int32_t>(error.code()));
  duk_put_prop_string(context, -2, "number");
  duk_push_lstring(context, description.data(), description.size());
  duk_put_prop_string(context, -2, "description");
  duk_throw(context);
  // duk_throw does not return; the engine unwinds with its own exception.
  throw std::logic_error("duk_throw returned");
}

namespace {

std::string stringProperty(duk_context* context, duk_idx_t index, const char* name) {
  std::string text;
  if (duk_is_object(context, index) && duk_get_prop_string(context, index, name) && !duk_is_undefined(context, -1)) {
    duk_size_t length = 0;
    const char* data = duk_safe_to_lstring(context, -1, &length);
    text.assign(data, length);
  }
  duk_pop(context);
  return text;
}

// The first frame of the traceback that lies in the page: errors raised by
// our native functions carry the native frame first.
int lineFromTraceback(std::string_view stack, std::string_view fileName) {
  std::string needle = "(" + std::string(fileName) + ":";
  std::size_t at = stack.find(needle);
  if (at == std::string_view::npos) return 0;
  const char* begin = stack.data() + at + needle.size();
  int line = 0;
  std::from_chars(begin, stack.data() + stack.size(), line);
  return line;
}

}  // namespace

ScriptFailure readScriptFailure(duk_context* context, duk_idx_t index, std::string_view fileName) {
  index = duk_normalize_index(context, index);
  ScriptFailure failure;
  if (duk_is_error(context, index)) {
    std::string name = stringProperty(context, index, "name");
    std::string message = stringProperty(context, index, "message");
    bool isAutomation = duk_has_prop_string(context, index, "number");
    failure.message = isAutomation || name.empty() ? message : name + ": " + message;
    if (isAutomation) {
      duk_get_prop_string(context, index, "number");
      auto code = static_cast<std::uint32_t>(duk_to_int32(context, -1));
      duk_pop(context);
      failure.message = automation::AutomationError::withCode(code, message).errorLine();
    }
    failure.scriptLine = lineFromTraceback(stringProperty(context, index, "stack"), fileName);
    if (failure.scriptLine == 0 && stringProperty(context, index, "fileName") == fileName) {
      duk_get_prop_string(context, index, "lineNumber");
      failure.scriptLine = duk_to_int(context, -1);
      duk_pop(context);
    }
  } else {
    duk_size_t length = 0;
    const char* data = duk_safe_to_lstring(context, index, &length);
    failure.message = "uncaught: " + std::string(data, length);
  }
  return failure;
}

}  // namespace tevrak::web::script
