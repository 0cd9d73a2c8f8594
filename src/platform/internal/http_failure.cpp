/*
 * Turns the outcome of a failed transfer into an AutomationError. transferFailure finds the error
 * code and sentence through meaningOf, which for receive errors has to read libcurl's message as
 * well, and then appends that message. headerTooLarge and bodyTooLarge serve the limits, which the
 * transfer recognises before it falls back on transferFailure.
 */
#include "http_failure.h"

#include <string_view>

namespace tevrak::platform::internal {

using automation::AutomationError;
namespace code = automation::code;

namespace {

// The view points at a string literal, which outlives every copy of the struct.
struct Meaning {
  automation::HResult code;
  std::string_view what;
};

constexpr Meaning kNotResolved{code::kHttpNameNotResolved, "The server name or address could not be resolved"};
constexpr Meaning kCannotConnect{code::kHttpCannotConnect, "A connection with the server could not be established"};
constexpr Meaning kAborted{code::kHttpConnectionAborted, "The connection with the server was terminated abnormally"};
constexpr Meaning kReset{code::kHttpConnectionReset, "The connection was reset"};
constexpr Meaning kInvalidResponse{code::kHttpInvalidServerResponse, "The server response could not be parsed"};
// Shares its code with kInvalidResponse, so only the text tells the two apart.
constexpr Meaning kBrokenChunks{code::kHttpInvalidServerResponse, "The server sent a broken chunked body"};
constexpr Meaning kSecure{code::kHttpSecureFailure, "A security error occurred"};
constexpr Meaning kInvalidUrl{code::kHttpInvalidUrl, "The URL is invalid"};
constexpr Meaning kInternal{code::kHttpInternalError, "An internal error occurred"};

// libcurl reports broken framing and socket errors alike as CURLE_RECV_ERROR;
// only its message tells them apart.
Meaning receiveFailure(std::string_view detail) {
  // Without its first letter the word matches both "Chunked" and "chunked". It is looked for
  // before "header", so a message with both words counts as a broken body; one with neither, or an
  // empty one, counts as a reset.
  if (detail.find("hunked") != std::string_view::npos) return kBrokenChunks;
  if (detail.find("header") != std::string_view::npos) return kInvalidResponse;
  return kReset;
}

Meaning meaningOf(CURLcode result, std::string_view detail) {
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kNotResolved;
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
      return kCannotConnect;
    // The connection ended before any answer, or before the whole announced body had come.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return kAborted;
    case CURLE_RECV_ERROR:
      return receiveFailure(detail);
    case CURLE_SEND_ERROR:
      return kReset;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // an HTTP/0.9 answer, or an unknown HTTP version
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return kInvalidResponse;
    case CURLE_URL_MALFORMAT:
      return kInvalidUrl;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return kSecure;
    // CURLE_WRITE_ERROR ends up here too, but when a callback of ours stopped the transfer, the
    // exception it kept is rethrown before this table is consulted.
    default:
      return kInternal;
  }
}

}  // namespace

AutomationError transferFailure(CURLcode result, const std::string& detail) {
  // Taken out before the table, whose default would make it an internal error. An oversize header
  // arrives with the same code, so the caller has to rule that out first, by whether the headers
  // were complete.
  if (result == CURLE_OUT_OF_MEMORY) return AutomationError::outOfMemory();
  const Meaning meaning = meaningOf(result, detail);
  return AutomationError::withCode(meaning.code, std::string(meaning.what) + ": curl_multi_socket_action: " + detail);
}

AutomationError headerTooLarge() {
  return AutomationError::withCode(code::kHttpInvalidServerResponse,
                                   "The server sent a header that is too large: a header line or the headers "
                                   "together are longer than libcurl accepts");
}

// Used both when the received bytes would pass the limit and when libcurl itself stops with
// CURLE_FILESIZE_EXCEEDED. The default limit reads as 67108864 bytes.
AutomationError bodyTooLarge(std::uint64_t limit) {
  return AutomationError::withCode(code::kHttpBodyTooLarge, "The response body is larger than the limit of " +
                                                                std::to_string(limit) + " bytes (TEVRAK_MAX_BODY)");
}

}  // namespace tevrak::platform::internal
