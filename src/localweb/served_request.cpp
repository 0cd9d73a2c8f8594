/*
 * Reads a request's headers from a list that keeps wire order and repeated names.
 */
#include "localweb/served_request.h"

#include "automation/text_compare.h"

namespace tevrak::localweb {

std::optional<std::string> ServedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Stops at the first match, so later headers of the same name are ignored.
    if (automation::equalsIgnoringAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> ServedRequest::headerNames() const {
  std::vector<std::string> names;
  names.reserve(headers.size());
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

}  // namespace tevrak::localweb
