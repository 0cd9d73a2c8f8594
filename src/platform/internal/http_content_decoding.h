// Bodies sent with a Content-Encoding (gzip, deflate, br, and what else the
// libcurl in use knows) are decoded whatever the request asked for, as
// browsers do: many servers compress without being asked, and a page read
// as its compressed bytes would lose every link on it. The request's own
// headers stay as the caller set them; the body limit applies to the
// decoded size, so a small compressed bomb fails as an oversize body.
#pragma once

#include <string_view>

#include "platform/curl_easy.h"

namespace tevrak::platform::internal {

// Turns decoding on for every transfer of the handle.
void decodeContentEncodings(CurlEasy& easy);

// The header libcurl would add once decoding is on; the exchange suppresses
// it unless the caller sets it.
inline constexpr std::string_view kAcceptEncodingHeader = "Accept-Encoding";

}  // namespace tevrak::platform::internal
