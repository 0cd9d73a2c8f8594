// Escaping text for HTML, the one way for every page this system writes:
// the reports, the server's pages and the script pages' Server.HTMLEncode.
// Every text that comes from the web goes through it before it enters a
// page, in element content and in attribute values alike.
#pragma once

#include <string>
#include <string_view>

#include "automation/export.h"

namespace tevrak::automation {

// &, <, >, " and ' as character references.
TEVRAK_EXPORT std::string escapeHtml(std::string_view text);

}  // namespace tevrak::automation
