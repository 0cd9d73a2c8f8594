#include "localweb/tls_identity.h"

#include "openssl_handles.h"
#include "server_certificates.h"

namespace tevrak::localweb {

using internal::openSslError;

struct TlsIdentity::Context {
  internal::SslContext server;
};

TlsIdentity::TlsIdentity(const std::vector<std::string>& hostNames) : context_(std::make_unique<Context>()) {
  const internal::ServerCertificates certificates = internal::makeServerCertificates(hostNames);
  internal::SslContext server(SSL_CTX_new(TLS_server_method()));
  if (!server) throw openSslError("SSL_CTX_new");
  SSL_CTX* context = server.get();
  if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) throw openSslError("SSL_CTX_set_min_proto_version");
  // The context takes references of its own to the certificates and the key.
  if (SSL_CTX_use_certificate(context, certificates.server.get()) != 1) throw openSslError("SSL_CTX_use_certificate");
  if (SSL_CTX_use_PrivateKey(context, certificates.serverKey.get()) != 1) throw openSslError("SSL_CTX_use_PrivateKey");
  if (SSL_CTX_add1_chain_cert(context, certificates.authority.get()) != 1) {
    throw openSslError("SSL_CTX_add1_chain_cert");
  }
  // Writes go out in pieces as the socket takes them, as plain writes do.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE);
  authorityPem_ = internal::pemOf(*certificates.authority);
  context_->server = std::move(server);
}

TlsIdentity::~TlsIdentity() = default;

ssl_ctx_st* TlsIdentity::serverContext() const noexcept { return context_->server.get(); }

}  // namespace tevrak::localweb
