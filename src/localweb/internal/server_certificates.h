// The certificates of the server's TLS endpoint, made in memory when the
// server starts: a certificate authority of its own, and a server
// certificate signed by it that names the hosts the server answers for.
// Nothing is written to disk, and the authority's key is dropped once it
// has signed.
#pragma once

#include <string>
#include <vector>

#include "openssl_handles.h"

namespace tevrak::localweb::internal {

struct ServerCertificates {
  Certificate authority;
  Certificate server;
  PrivateKey serverKey;
};

// The server certificate names each of hostNames that is a DNS name (letters,
// digits, '-' and '.'); any other text is left out, so that no name can
// smuggle another one in. Throws AutomationError when OpenSSL fails.
ServerCertificates makeServerCertificates(const std::vector<std::string>& hostNames);

// The certificate in PEM, as a client's trust store takes it.
std::string pemOf(X509& certificate);

}  // namespace tevrak::localweb::internal
