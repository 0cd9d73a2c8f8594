// Response: the page's output, status and headers. Everything a page
// writes is buffered; after End (or Redirect) writes are dropped.
#include <charconv>

#include "automation/result_budget.h"
#include "engine_text.h"
#include "intrinsic_objects.h"
#include "page_run.h"
#include "page_template.h"
#include "script_error.h"

namespace tevrak::web::script {

namespace {

using automation::AutomationError;

// A header's name or value, or a redirect's address, with a line break in
// it would let the page's data write headers of its own.
std::string headerText(duk_context* context, duk_idx_t index, const char* what) {
  // The text is checked before it is returned, so callers can store it as it is. A zero byte is
  // refused along with CR and LF.
  std::string text = textAt(context, index);
  if (text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos)
    throw AutomationError::invalidArgument(std::string(what) + " holds a line break");
  return text;
}

duk_ret_t write(duk_context* context) {
  return nativeCall(context, [&] {
    PageRun& run = currentPageRun();
    if (run.ended() || duk_is_null_or_undefined(context, 0)) return duk_ret_t{0};
    duk_size_t length = 0;
    const char* text = duk_to_lstring(context, 0, &length);
    // The answer is held whole until the page ends: it counts against the
    // page's memory (automation/result_budget.h).
    automation::checkResultSize(length, "the page's answer");
    run.response().body.append(validUtf8(std::string_view(text, length)));
    return duk_ret_t{0};
  });
}

// The run is marked as ended before the throw, so write already sees it if script code still runs
// during the unwinding. duk_throw does not come back; the return only satisfies the signature. No
// local here has a destructor, which matters because Duktape may leave by longjmp.
duk_ret_t end(duk_context* context) {
  currentPageRun().end();
  // Unwinds the script now; the deadline keeps it from catching its way on.
  duk_push_error_object(context, DUK_ERR_ERROR, "Response.End");
  return duk_throw(context);
}

duk_ret_t redirect(duk_context* context) {
  // The work sits in its own nativeCall so that its C++ locals are gone before end throws.
  nativeCall(context, [&] {
    PageRun& run = currentPageRun();
    run.response().status = 302;
    run.response().headers.emplace_back("Location", headerText(context, 0, "the address"));
    // Drops what was written so far; headers added earlier stay.
    run.response().body.clear();
    return duk_ret_t{0};
  });
  return end(context);
}

duk_ret_t addHeader(duk_context* context) {
  return nativeCall(context, [&] {
    std::string name = headerText(context, 0, "the header's name");
    // A colon or blank would end the name early in the header line. Values may hold them, so only
    // the name gets this test.
    if (name.empty() || name.find_first_of(" :\t") != std::string::npos)
      throw AutomationError::invalidArgument("not a header name: " + name);
    // Adds without replacing, so a name used twice stands twice in the list.
    currentPageRun().response().headers.emplace_back(name, headerText(context, 1, "the header's value"));
    return duk_ret_t{0};
  });
}

// Empties the body only; status, headers and content type keep their values.
duk_ret_t clear(duk_context* context) {
  currentPageRun().response().body.clear();
  (void)context;
  return 0;
}

template <std::string PageResponse::*Field>
duk_ret_t getText(duk_context* context) {
  pushText(context, currentPageRun().response().*Field);
  return 1;
}

template <std::string PageResponse::*Field>
duk_ret_t setText(duk_context* context) {
  return nativeCall(context, [&] {
    // The field ends up in the Content-Type header, so it passes the same line break check. An
    // empty charset is accepted and leaves the type alone in that header.
    currentPageRun().response().*Field = headerText(context, 0, "the value");
    return duk_ret_t{0};
  });
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Object Moved";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "";
  }
}

// Status reads as "200 OK" and takes "404 Not Found" or a number.
duk_ret_t getStatus(duk_context* context) {
  int status = currentPageRun().response().status;
  pushText(context, std::to_string(status) + " " + reasonPhrase(status));
  return 1;
}

duk_ret_t setStatus(duk_context* context) {
  return nativeCall(context, [&] {
    std::string text = textAt(context, 0);
    int status = 0;
    // Parses the leading digits and leaves stop behind them. "404 Not Found" gives 404 with stop
    // at the blank, and the phrase is ignored. "404x" fails on the character after the number,
    // "99" on the range, and an empty text, a leading blank or an overflowing number on the error
    // code.
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), status);
    if (error != std::errc() || status < 100 || status > 599 || (stop != text.data() + text.size() && *stop != ' '))
      throw AutomationError::invalidArgument("not an HTTP status: " + text);
    currentPageRun().response().status = status;
    return duk_ret_t{0};
  });
}

}  // namespace

void installResponseObject(duk_context* context) {
  defineIntrinsic(context, "Response", nullptr,
                  {{"Write", write, 1},
                   {"End", end, 0},
                   {"Redirect", redirect, 1},
                   {"AddHeader", addHeader, 2},
                   {"Clear", clear, 0}});
  defineAccessor(context, "Response", "ContentType", getText<&PageResponse::contentType>,
                 setText<&PageResponse::contentType>);
  defineAccessor(context, "Response", "Charset", getText<&PageResponse::charset>, setText<&PageResponse::charset>);
  defineAccessor(context, "Response", "Status", getStatus, setStatus);
  // The template's writes.
  duk_push_c_function(context, write, 1);
  // The same native function under the name that compilePageTemplate writes into its script, so
  // template text and Response.Write share one buffer in order.
  duk_put_global_lstring(context, kWriteFunction.data(), kWriteFunction.size());
}

}  // namespace tevrak::web::script
