#include "http_extra_authority.h"

#include <cstdlib>
#include <cstring>

namespace tevrak::platform::internal {

void applyExtraAuthority(CurlEasy& easy) {
  char* pem = std::getenv("TEVRAK_CA_PEM");
  if (!pem || *pem == '\0') {
    // The handle keeps its options from one request to the next.
    easy.setOption(CURLOPT_CAINFO_BLOB, static_cast<curl_blob*>(nullptr));
    return;
  }
  curl_blob blob{pem, std::strlen(pem), CURL_BLOB_COPY};
  easy.setOption(CURLOPT_CAINFO_BLOB, &blob);
}

}  // namespace tevrak::platform::internal
