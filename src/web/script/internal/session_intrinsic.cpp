// Session: values of one visitor, kept by the server between requests under
// a cookie (session_store.h). A page that never touches Session starts none.
#include "engine_text.h"
#include "intrinsic_objects.h"
#include "page_run.h"
#include "script_error.h"
#include "value_conversion.h"

namespace tevrak::web::script {

namespace {

using automation::AutomationError;

// Serves both Session(name) and Session.Value(name): one argument reads, two arguments store the
// second under the first.
duk_ret_t value(duk_context* context) {
  return nativeCall(context, [&] {
    duk_idx_t count = duk_get_top(context);
    // Checked before session() is called, so a call with a wrong count neither starts a session
    // nor sets a cookie.
    if (count != 1 && count != 2) throw AutomationError::badParamCount("Value", 1, static_cast<std::size_t>(count));
    Session& session = currentPageRun().session();
    std::string name = textAt(context, 0);
    if (count == 2) {
      session.setValue(name, variantAt(context, 1));
      return duk_ret_t{0};
    }
    pushVariant(context, session.value(name));
    return duk_ret_t{1};
  });
}

duk_ret_t sessionId(duk_context* context) {
  return nativeCall(context, [&] {
    // Reading the id counts as use: it starts a session when the page has none.
    pushText(context, currentPageRun().session().id());
    return duk_ret_t{1};
  });
}

duk_ret_t abandon(duk_context* context) {
  return nativeCall(context, [&] {
    currentPageRun().abandonSession();
    return duk_ret_t{0};
  });
}

}  // namespace

void installSessionObject(duk_context* context) {
  // Value takes DUK_VARARGS because its argument count decides between reading and storing.
  defineIntrinsic(context, "Session", value, {{"Value", value, DUK_VARARGS}, {"Abandon", abandon, 0}});
  defineAccessor(context, "Session", "SessionID", sessionId, nullptr);
}

}  // namespace tevrak::web::script
