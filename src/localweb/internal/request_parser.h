// Parsing of a request head (request line and header fields) into a
// ServedRequest, and of the pieces of it that decide how to read on.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "localweb/served_request.h"

namespace tevrak::localweb::internal {

// `head` runs from the request line up to and including the empty line.
// Lines may end in CRLF or a bare LF. Nothing for a malformed head: a bad
// request line, a header line without a colon or with space before it, a
// folded header line, a header value with a bare CR or a NUL, or an
// absolute target whose scheme is not http(s), or a CONNECT whose target
// is not "host:port" (the only form it takes; its path stays empty).
std::optional<ServedRequest> parseRequestHead(std::string_view head);

// Where the head ends (just past the empty line) in bytes read so far, or
// nothing while it is incomplete. Blank lines before the request line count
// as part of the head, as RFC 9112 lets a server ignore them.
std::optional<std::size_t> findHeadEnd(std::string_view received);

// Whether bytes received so far can still become a request: false as soon
// as the method holds a byte no method may, as when a client speaks TLS to
// this plain server. Such a client gets an answer at once instead of a
// server that waits for a line end that never comes.
bool couldBeRequest(std::string_view received);

// Whether the connection may carry another request after this one.
bool wantsKeepAlive(const ServedRequest& request);

}  // namespace tevrak::localweb::internal
