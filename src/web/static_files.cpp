/*
 * Sends a file whole from memory, labelled by a small extension table, and turns a failed read
 * into a 404.
 */
#include "web/static_files.h"

#include <array>
#include <utility>

#include "automation/automation_error.h"
#include "automation/text_compare.h"
#include "web/page_folder.h"

namespace tevrak::web {

namespace {
// Bounds the memory one response can take, since the body is loaded before it is sent.
constexpr std::uintmax_t kLargestFile = 32 * 1024 * 1024;
}

std::string_view contentTypeOf(const std::filesystem::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
      {".gif", "image/gif"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
  }};
  // The extension keeps its dot, like the table's keys, and only the last one counts: "a.min.JS"
  // matches ".js". A name without one matches nothing and gets the general type.
  std::string extension = file.extension().string();
  for (const auto& [known, type] : kTypes) {
    if (automation::equalsIgnoringAsciiCase(known, extension)) return type;
  }
  return "application/octet-stream";
}

void sendFile(httplib::Response& response, const std::filesystem::path& file) {
  try {
    // The read finishes before set_content is entered, so a failure leaves no partial body.
    response.set_content(readWholeFile(file, kLargestFile), std::string(contentTypeOf(file)));
  } catch (const automation::AutomationError&) {
    response.status = 404;
  }
}

}  // namespace tevrak::web
