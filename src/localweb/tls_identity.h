// TlsIdentity: what the local web server shows a client that opens a TLS
// connection through a CONNECT tunnel: a server certificate for the host
// names it answers for, signed by a certificate authority made at start for
// this server alone (see internal/server_certificates.h). A client trusts it
// only when told to, with authorityPem().
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ssl_ctx_st;

namespace tevrak::localweb {

class TlsIdentity {
 public:
  // Throws AutomationError when OpenSSL fails.
  explicit TlsIdentity(const std::vector<std::string>& hostNames);
  ~TlsIdentity();
  TlsIdentity(const TlsIdentity&) = delete;
  TlsIdentity& operator=(const TlsIdentity&) = delete;

  // The authority's certificate in PEM.
  const std::string& authorityPem() const noexcept { return authorityPem_; }

  // The OpenSSL context that accepts the server's handshakes; it lives as
  // long as this identity.
  ssl_ctx_st* serverContext() const noexcept;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  std::string authorityPem_;
};

}  // namespace tevrak::localweb
