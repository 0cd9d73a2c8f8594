// Request: the query, the form and the usual server variables. A name that
// is absent reads as undefined (an unknown server variable as ""); with no
// name, QueryString and Form give the whole encoded text.
#include <algorithm>
#include <cctype>

#include "automation/text_compare.h"
#include "engine_text.h"
#include "intrinsic_objects.h"
#include "page_run.h"
#include "script_error.h"
#include "web/script/server_encoding.h"

namespace tevrak::web::script {

namespace {

// Rebuilds the text from decoded pairs, so it need not match the bytes that were sent. A pair
// always adds at least "=", even with an empty name and value, so the test for a separator holds
// from the second pair on.
std::string encodedForm(const NamedValues& values) {
  std::string text;
  for (const auto& [name, value] : values) {
    if (!text.empty()) text += '&';
    text += urlEncode(name) + "=" + urlEncode(value);
  }
  return text;
}

// "HTTP_USER_AGENT" -> "User-Agent", as the header would be sent.
std::optional<std::string> headerVariable(const PageRequest& request, std::string_view name) {
  // The name must go on after the prefix, so a bare "HTTP_" is no header. "HTTP_ACCEPT_LANGUAGE"
  // becomes "ACCEPT-LANGUAGE", which firstValue matches whatever its case; a header sent with an
  // underscore in its name is not found this way.
  if (name.size() <= 5 || !automation::equalsIgnoringAsciiCase(name.substr(0, 5), "HTTP_")) return std::nullopt;
  std::string header(name.substr(5));
  std::replace(header.begin(), header.end(), '_', '-');
  return firstValue(request.headers, header);
}

// The fixed names are tried first and give a value even if it is empty; nullopt comes only from
// the header lookup at the end. This is what lets Request(name) tell an unknown name from an empty
// variable.
std::optional<std::string> serverVariable(const PageRequest& request, std::string_view name) {
  auto is = [&](std::string_view known) { return automation::equalsIgnoringAsciiCase(name, known); };
  if (is("REQUEST_METHOD")) return request.method;
  if (is("QUERY_STRING")) return request.queryString;
  if (is("SCRIPT_NAME") || is("PATH_INFO") || is("URL")) return request.path;
  if (is("SERVER_NAME")) return request.serverName;
  if (is("SERVER_PORT")) return std::to_string(request.serverPort);
  if (is("SERVER_PROTOCOL")) return std::string("HTTP/1.1");
  if (is("SERVER_SOFTWARE")) return std::string("tevrak serve");
  if (is("REMOTE_ADDR") || is("REMOTE_HOST")) return request.remoteAddress;
  if (is("REMOTE_PORT")) return std::to_string(request.remotePort);
  if (is("CONTENT_TYPE")) return firstValue(request.headers, "Content-Type").value_or("");
  if (is("CONTENT_LENGTH")) return firstValue(request.headers, "Content-Length").value_or("0");
  return headerVariable(request, name);
}

void pushOptional(duk_context* context, const std::optional<std::string>& value) {
  if (value) {
    pushText(context, *value);
  } else {
    duk_push_undefined(context);
  }
}

// The field is a template argument because a Duktape native function is a plain function pointer;
// each field gets a function of its own.
template <NamedValues PageRequest::*Values>
duk_ret_t collection(duk_context* context) {
  return nativeCall(context, [&] {
    const PageRequest& request = currentPageRun().request();
    // An argument given as undefined counts as no name and yields the whole text.
    if (duk_get_top(context) == 0 || duk_is_undefined(context, 0)) {
      // The query goes back exactly as it was sent, while the form is encoded again from its
      // pairs.
      pushText(context, Values == &PageRequest::query ? request.queryString : encodedForm(request.*Values));
    } else {
      pushOptional(context, firstValue(request.*Values, textAt(context, 0)));
    }
    return duk_ret_t{1};
  });
}

duk_ret_t serverVariables(duk_context* context) {
  return nativeCall(context, [&] {
    pushText(context, serverVariable(currentPageRun().request(), textAt(context, 0)).value_or(""));
    return duk_ret_t{1};
  });
}

// Request(name): the query first, then the form, then the server variables.
duk_ret_t anyCollection(duk_context* context) {
  return nativeCall(context, [&] {
    const PageRequest& request = currentPageRun().request();
    std::string name = textAt(context, 0);
    std::optional<std::string> value = firstValue(request.query, name);
    // Only an absent name moves the search on. With "?id=" in the query and id=7 in the form, the
    // query's empty text is the answer.
    if (!value) value = firstValue(request.form, name);
    if (!value) value = serverVariable(request, name);
    pushOptional(context, value);
    return duk_ret_t{1};
  });
}

}  // namespace

void installRequestObject(duk_context* context) {
  // DUK_VARARGS leaves the argument count as the script passed it, which collection reads with
  // duk_get_top. With a fixed count, as for ServerVariables, Duktape fills a missing argument with
  // undefined.
  defineIntrinsic(context, "Request", anyCollection,
                  {{"QueryString", collection<&PageRequest::query>, DUK_VARARGS},
                   {"Form", collection<&PageRequest::form>, DUK_VARARGS},
                   {"ServerVariables", serverVariables, 1}});
}

}  // namespace tevrak::web::script
