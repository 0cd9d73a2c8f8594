/*
 * Turns one PageFailure into the HTML a visitor gets and into a plain line for the log.
 */
#include "web/error_page.h"

#include "web/script/server_encoding.h"

namespace tevrak::web {

using script::htmlEncode;

namespace {

// The style is inline, so the page needs no second request.
constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>Script error</title>"
    "<style>body{font-family:sans-serif;margin:2em;max-width:60em}"
    "pre{white-space:pre-wrap;background:#f4f4f4;padding:1em;border-left:4px solid #c33}</style></head><body>\n";

}  // namespace

std::string errorPage(const script::PageFailure& failure, ErrorDetail detail) {
  std::string page = kHead;
  // This branch reads nothing from failure, so no detail can reach the visitor.
  if (detail == ErrorDetail::Hidden) {
    page += "<h1>Internal Server Error</h1>\n<p>The page could not be shown. The server's log says why.</p>\n";
  } else {
    page += std::string("<h1>") + (failure.timedOut ? "Script timed out" : "Script error") + "</h1>\n";
    // The file name and the message are encoded, so markup quoted in an error shows as text.
    page += "<p><b>" + htmlEncode(failure.file) + "</b>";
    // A line of zero or less is left out.
    if (failure.line > 0) page += ", line " + std::to_string(failure.line);
    page += "</p>\n<pre>" + htmlEncode(failure.message) + "</pre>\n";
  }
  page += "</body></html>\n";
  return page;
}

// Plain text without HTML encoding; logLine makes control characters visible.
std::string failureLine(const script::PageFailure& failure) {
  std::string line = failure.file;
  if (failure.line > 0) line += ", line " + std::to_string(failure.line);
  return line + ": " + failure.message;
}

}  // namespace tevrak::web
