// The certificate authorities that https servers are verified against
// beyond the usual ones: none in an ordinary run. The demo and the tests
// name the authority of their local sample web in TEVRAK_CA_PEM (one or
// more certificates in PEM), read at every request as the other settings
// are. Set, it takes the place of the system's CA bundle file for that
// request (libcurl still reads the system's CA folder); unset or empty,
// the trust store is used as it stands.
#pragma once

#include "platform/curl_easy.h"

namespace tevrak::platform::internal {

void applyExtraAuthority(CurlEasy& easy);

}  // namespace tevrak::platform::internal
