// Serving one accepted connection: read a request, hand it to the handler,
// and go on while both sides keep the connection alive.
#pragma once

#include <cstdint>

#include "file_descriptor.h"
#include "localweb/local_web_server.h"
#include "localweb/tls_identity.h"
#include "stop_signal.h"

namespace tevrak::localweb::internal {

// Returns when the connection is closed or the server stops. Never throws.
// With a TLS identity, a CONNECT request makes the connection the far end
// of the client's tunnel: TLS with that identity, then requests as before,
// marked secure. Without one, CONNECT is answered 501.
void serveConnection(FileDescriptor descriptor, std::uint64_t connectionId, const StopSignal& stop,
                     const RequestHandler& handler, const TlsIdentity* tls) noexcept;

// Answers 503 on a connection the server has no room for, and closes it
// without waiting for the peer.
void refuseConnection(FileDescriptor descriptor, const StopSignal& stop) noexcept;

}  // namespace tevrak::localweb::internal
