// The fields of a query string or of a form sent as
// application/x-www-form-urlencoded, decoded, in order. A field without "="
// has the empty value; empty fields are skipped.
#pragma once

#include <string_view>

#include "web/script/page_request.h"

namespace tevrak::web {

script::NamedValues parseFormFields(std::string_view text);

}  // namespace tevrak::web
