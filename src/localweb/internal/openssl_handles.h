// Sole owners of the OpenSSL objects the local server makes, and the error
// for a failed OpenSSL call: the call's name and OpenSSL's own reasons.
#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::localweb::internal {

template <auto Free>
struct OpenSslFree {
  template <typename Object>
  void operator()(Object* object) const noexcept {
    Free(object);
  }
};

using PrivateKey = std::unique_ptr<EVP_PKEY, OpenSslFree<&EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslFree<&X509_free>>;
using CertificateName = std::unique_ptr<X509_NAME, OpenSslFree<&X509_NAME_free>>;
using CertificateExtension = std::unique_ptr<X509_EXTENSION, OpenSslFree<&X509_EXTENSION_free>>;
using BigNumber = std::unique_ptr<BIGNUM, OpenSslFree<&BN_free>>;
using MemoryBio = std::unique_ptr<BIO, OpenSslFree<&BIO_free>>;
using SslContext = std::unique_ptr<SSL_CTX, OpenSslFree<&SSL_CTX_free>>;
using SslConnection = std::unique_ptr<SSL, OpenSslFree<&SSL_free>>;

// Takes the reasons off this thread's OpenSSL error queue, so that they
// neither pile up nor describe a later failure.
automation::AutomationError openSslError(std::string_view call);

// Empties this thread's OpenSSL error queue.
void clearOpenSslErrors() noexcept;

}  // namespace tevrak::localweb::internal
