// The text encodings a page asks its server object for, and their inverse
// for reading a query or a form.
#pragma once

#include <string>
#include <string_view>

#include "automation/html_escape.h"

namespace tevrak::web::script {

// Server.HTMLEncode: text safe inside an element or a quoted attribute, as
// every page of this system escapes it (automation/html_escape.h).
inline std::string htmlEncode(std::string_view text) { return automation::escapeHtml(text); }

// A query component: letters, digits and "-_.*" stay, a space becomes "+",
// every other byte %XX.
std::string urlEncode(std::string_view text);

// The inverse for a query or a form field: "+" is a space, %XX a byte
// (a malformed escape stays as it stands). The result is made valid UTF-8.
std::string urlDecode(std::string_view text);

}  // namespace tevrak::web::script
