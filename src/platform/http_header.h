// Looking up and checking HTTP header fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/http_message.h"

namespace tevrak::platform {

// The value of the header `name`, compared without regard to ASCII case;
// several fields of that name come back joined by ", ". Nothing when absent.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);
std::optional<std::string> findHeader(const HttpResponse& response, std::string_view name);

// Throws AutomationError (code::kInvalidArgument) for a header a request must
// not carry: a name that is not an HTTP token (empty, or with a space, colon,
// CR or LF), or a value holding CR, LF or NUL, which would let the caller
// write extra header lines or a second request.
void checkRequestHeader(std::string_view name, std::string_view value);

}  // namespace tevrak::platform
