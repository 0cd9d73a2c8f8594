/*
 * Finds header fields by name and checks the fields of a request, in single passes over the text
 * with no state kept between calls.
 */
#include "platform/http_header.h"

#include "automation/automation_error.h"
#include "automation/text_compare.h"

namespace tevrak::platform {

namespace {

bool isTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // Plain range checks keep the result independent of the process locale.
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  std::optional<std::string> joined;
  for (const auto& [key, value] : headers) {
    if (!automation::equalsIgnoringAsciiCase(key, name)) continue;
    if (joined) {
      *joined += ", ";
      *joined += value;
    } else {
      // An empty first value still counts as found, so a second field is joined to it with the
      // comma.
      joined = value;
    }
  }
  return joined;
}

std::optional<std::string> findHeader(const HttpResponse& response, std::string_view name) {
  return findHeader(response.headers, name);
}

void checkRequestHeader(std::string_view name, std::string_view value) {
  bool validName = !name.empty();
  for (char c : name) validName = validName && isTokenCharacter(c);
  if (!validName) {
    throw automation::AutomationError::invalidArgument("The header name is not valid: \"" + std::string(name) + "\"");
  }
  // The explicit length of 3 keeps the NUL in the search set, which would otherwise end before it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw automation::AutomationError::invalidArgument("The value of header " + std::string(name) +
                                                       " holds a line break or NUL character");
  }
}

}  // namespace tevrak::platform
