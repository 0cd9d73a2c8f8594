#include "http_content_decoding.h"

namespace tevrak::platform::internal {

void decodeContentEncodings(CurlEasy& easy) {
  // The empty text stands for every encoding this libcurl can decode.
  easy.setOption(CURLOPT_ACCEPT_ENCODING, "");
  easy.setOption(CURLOPT_HTTP_CONTENT_DECODING, 1L);
}

}  // namespace tevrak::platform::internal
