/*
 * Walks a Cookie header pair by pair without copying: the result is a view into the header, valid
 * only as long as its text.
 */
#include "web/cookie_header.h"

namespace tevrak::web {

std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) noexcept {
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    // The length test keeps the index in range, and the '=' keeps "ab=1" from answering to "a".
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace tevrak::web
