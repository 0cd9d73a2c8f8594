// performGet: one HTTP GET on libcurl, redirects followed, with the
// platform's request-object rules: only the caller's headers go out, each
// time-out bounds its own phase, the body is capped, and every failure is an
// AutomationError with the platform's network error code.
//
// Settings read from the environment on each call:
//   http_proxy, https_proxy, no_proxy (and the other names libcurl reads),
//     honoured as libcurl does;
//   TEVRAK_MAX_BODY: the largest body accepted, in bytes (default 64 MiB);
//   TEVRAK_CA_PEM: for the demo and the tests only, the certificate
//     authority of their local sample web (see http_extra_authority.h).
#pragma once

#include "platform/http_message.h"

namespace tevrak::platform {

// GET request.url (see prepareUrl) and return the final response, whatever
// its status, with the redirects that led to it. Up to 10 redirects (301,
// 302, 303, 307, 308) are followed, to http and https addresses only; the
// caller's headers go to every hop, except Host, Authorization and Cookie,
// which stay with the original host.
// Connections are kept alive and reused by later calls on the same thread.
// With request.publicAddressesOnly, every connection is checked (see
// internal/http_address_check.h) and a refused one fails as a connection
// that could not be made.
//
// Throws AutomationError:
//   kInvalidArgument          a header that checkRequestHeader refuses
//   kHttpInvalidUrl, kHttpUnrecognizedScheme   see prepareUrl
//   kHttpTimeout              a phase, or the whole exchange, ran out of time
//   kHttpNameNotResolved      the host (or proxy) name could not be resolved
//   kHttpCannotConnect        the connection was refused or failed, or the
//                             address is not public (publicAddressesOnly)
//   kHttpConnectionAborted    the server closed the connection before the
//                             response was complete
//   kHttpConnectionReset      the connection was reset
//   kHttpInvalidServerResponse  not HTTP, or broken framing (chunked body)
//   kHttpRedirectFailed       more than 10 redirects, or one to another scheme
//   kHttpSecureFailure        TLS handshake or certificate failure
//   kHttpBodyTooLarge         the body is larger than TEVRAK_MAX_BODY
//   kHttpCancelled            request.cancelled turned true (looked at
//                             every tenth of a second or so)
// Descriptions say what failed, then libcurl's own detail where it has one.
HttpResponse performGet(const HttpRequest& request);

}  // namespace tevrak::platform
