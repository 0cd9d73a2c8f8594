/*
 * Walks the pairs in order and copies out the first match, so later values of a repeated name are
 * not returned.
 */
#include "web/script/page_request.h"

#include "automation/text_compare.h"

namespace tevrak::web::script {

std::optional<std::string> firstValue(const NamedValues& values, std::string_view name) {
  for (const auto& [key, value] : values) {
    if (automation::equalsIgnoringAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace tevrak::web::script
