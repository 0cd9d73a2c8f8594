// Application: the values every page of the server shares, in the host's
// application store, the same store the component's pages read ("bdkzurl").
// Lock and Unlock take the store's page-level lock; the page gives back any
// lock it still holds when it ends.
#include <array>

#include "engine_text.h"
#include "intrinsic_objects.h"
#include "page_run.h"
#include "script_error.h"
#include "value_conversion.h"

namespace tevrak::web::script {

namespace {

using automation::AutomationError;
using automation::Variant;

// Value(name) reads; Value(name, value) writes.
duk_ret_t value(duk_context* context) {
  return nativeCall(context, [&] {
    duk_idx_t count = duk_get_top(context);
    if (count != 1 && count != 2) throw AutomationError::badParamCount("Value", 1, static_cast<std::size_t>(count));
    host::IApplicationObject& application = currentPageRun().application();
    std::string name = textAt(context, 0);
    if (count == 2) {
      automation::check(application.putValue(name, variantAt(context, 1)));
      return duk_ret_t{0};
    }
    Variant stored;
    automation::check(application.getValue(name, &stored));
    pushVariant(context, stored);
    return duk_ret_t{1};
  });
}

duk_ret_t lock(duk_context* context) {
  return nativeCall(context, [&] {
    currentPageRun().lockApplication();
    return duk_ret_t{0};
  });
}

duk_ret_t unlock(duk_context* context) {
  return nativeCall(context, [&] {
    currentPageRun().unlockApplication();
    return duk_ret_t{0};
  });
}

}  // namespace

void installApplicationObject(duk_context* context) {
  defineIntrinsic(context, "Application", value,
                  {{"Value", value, DUK_VARARGS}, {"Lock", lock, 0}, {"Unlock", unlock, 0}});
}

}  // namespace tevrak::web::script
