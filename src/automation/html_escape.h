// Escaping text for HTML: every text that comes from the web goes through
// escapeHtml before it enters a report page, in element content and in
// attribute values alike.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::report {

// &, <, >, " and ' as character references.
std::string escapeHtml(std::string_view text);

}  // namespace tevrak::report
