// PageResponse: what a script page answers. Output is buffered whole, so a
// page can still set its status and headers after it has written (and a
// failing page sends none of what it wrote).
#pragma once

#include <optional>
#include <string>

#include "web/script/page_request.h"

namespace tevrak::web::script {

struct PageResponse {
  int status = 200;
  std::string contentType = "text/html";
  std::string charset = "utf-8";  // empty: none named
  NamedValues headers;            // besides Content-Type
  std::string body;
  // Set when the page started a session: the cookie's value to send.
  std::optional<std::string> newSessionId;

  // "text/html; charset=utf-8", or the type alone without a charset.
  std::string contentTypeHeader() const { return charset.empty() ? contentType : contentType + "; charset=" + charset; }
};

}  // namespace tevrak::web::script
