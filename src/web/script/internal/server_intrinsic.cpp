// Server: CreateObject through the host's server object (the registry and
// activation), and the encodings.
#include "dispatch_proxy.h"
#include "engine_text.h"
#include "intrinsic_objects.h"
#include "page_run.h"
#include "script_error.h"
#include "web/script/server_encoding.h"

namespace tevrak::web::script {

namespace {

using automation::AutomationError;

// Works only for functions registered with DUK_VARARGS: with a fixed count Duktape pads or cuts
// the arguments, and the count would always match. Throws, so it must be called inside nativeCall.
void requireArguments(duk_context* context, const char* member, duk_idx_t count) {
  if (duk_get_top(context) != count)
    throw AutomationError::badParamCount(member, static_cast<std::size_t>(count),
                                         static_cast<std::size_t>(duk_get_top(context)));
}

duk_ret_t createObject(duk_context* context) {
  return nativeCall(context, [&] {
    requireArguments(context, "CreateObject", 1);
    // PageRun creates the object and binds it to the page first; the script then gets a proxy for
    // it.
    pushDispatchProxy(context, currentPageRun().createObject(textAt(context, 0)));
    return duk_ret_t{1};
  });
}

// One body serves both encoders, so a wrong argument count is reported under the name "Encode" for
// either.
template <std::string (*Encode)(std::string_view)>
duk_ret_t encode(duk_context* context) {
  return nativeCall(context, [&] {
    requireArguments(context, "Encode", 1);
    // Null and undefined are encoded as empty text, not as the words.
    std::string text = duk_is_null_or_undefined(context, 0) ? std::string() : textAt(context, 0);
    pushText(context, Encode(text));
    return duk_ret_t{1};
  });
}

}  // namespace

void installServerObject(duk_context* context) {
  defineIntrinsic(context, "Server", nullptr,
                  {{"CreateObject", createObject, DUK_VARARGS},
                   {"HTMLEncode", encode<htmlEncode>, DUK_VARARGS},
                   {"URLEncode", encode<urlEncode>, DUK_VARARGS}});
}

}  // namespace tevrak::web::script
