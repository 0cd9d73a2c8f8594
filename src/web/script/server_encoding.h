// The text encodings a page asks its server object for, and their inverse
// for reading a query or a form.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::web::script {

// Text safe inside an element or a quoted attribute: & < > " ' become
// character references; everything else stays (pages are UTF-8).
std::string htmlEncode(std::string_view text);

// A query component: letters, digits and "-_.*" stay, a space becomes "+",
// every other byte %XX.
std::string urlEncode(std::string_view text);

// The inverse for a query or a form field: "+" is a space, %XX a byte
// (a malformed escape stays as it stands). The result is made valid UTF-8.
std::string urlDecode(std::string_view text);

}  // namespace tevrak::web::script
