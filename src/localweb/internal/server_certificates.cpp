#include "server_certificates.h"

#include <openssl/pem.h>

#include <algorithm>

namespace tevrak::localweb::internal {

namespace {

// Long enough for a server left running, short enough that a certificate
// taken away is soon worth nothing. An hour back covers clocks that differ.
constexpr long kValidForSeconds = 90L * 24 * 3600;
constexpr long kValidBeforeSeconds = 3600;

void require(bool succeeded, std::string_view call) {
  if (!succeeded) throw openSslError(call);
}

PrivateKey newKey() {
  PrivateKey key(EVP_EC_gen("P-256"));
  require(key != nullptr, "EVP_EC_gen");
  return key;
}

bool isDnsName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// A random serial number: two authorities made by two runs never share one.
void setRandomSerial(X509& certificate) {
  BigNumber number(BN_new());
  require(number && BN_rand(number.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "BN_rand");
  require(BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(&certificate)) != nullptr, "BN_to_ASN1_INTEGER");
}

Certificate newCertificate(const char* commonName, EVP_PKEY& key) {
  Certificate certificate(X509_new());
  require(certificate != nullptr, "X509_new");
  require(X509_set_version(certificate.get(), X509_VERSION_3) == 1, "X509_set_version");
  setRandomSerial(*certificate);
  require(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kValidBeforeSeconds) != nullptr, "X509_gmtime_adj");
  require(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidForSeconds) != nullptr, "X509_gmtime_adj");
  X509_NAME* name = X509_get_subject_name(certificate.get());
  const auto text = [](const char* value) { return reinterpret_cast<const unsigned char*>(value); };
  require(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, text("TevrakExt sample web"), -1, -1, 0) == 1,
          "X509_NAME_add_entry_by_txt");
  require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, text(commonName), -1, -1, 0) == 1,
          "X509_NAME_add_entry_by_txt");
  require(X509_set_pubkey(certificate.get(), &key) == 1, "X509_set_pubkey");
  return certificate;
}

void addExtension(X509& certificate, X509& issuer, int nid, const std::string& value) {
  X509V3_CTX context{};
  X509V3_set_ctx(&context, &issuer, &certificate, nullptr, nullptr, 0);
  const CertificateExtension extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str()));
  require(extension != nullptr, "X509V3_EXT_nconf_nid");
  require(X509_add_ext(&certificate, extension.get(), -1) == 1, "X509_add_ext");
}

void sign(X509& certificate, X509& issuer, EVP_PKEY& issuerKey) {
  require(X509_set_issuer_name(&certificate, X509_get_subject_name(&issuer)) == 1, "X509_set_issuer_name");
  require(X509_sign(&certificate, &issuerKey, EVP_sha256()) > 0, "X509_sign");
}

std::string alternativeNames(const std::vector<std::string>& hostNames) {
  std::string names;
  for (const std::string& host : hostNames) {
    if (!isDnsName(host)) continue;
    if (!names.empty()) names += ",";
    names += "DNS:" + host;
  }
  return names;
}

}  // namespace

ServerCertificates makeServerCertificates(const std::vector<std::string>& hostNames) {
  const PrivateKey authorityKey = newKey();
  Certificate authority = newCertificate("TevrakExt sample web authority", *authorityKey);
  addExtension(*authority, *authority, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  addExtension(*authority, *authority, NID_key_usage, "critical,keyCertSign,cRLSign");
  addExtension(*authority, *authority, NID_subject_key_identifier, "hash");
  sign(*authority, *authority, *authorityKey);

  PrivateKey serverKey = newKey();
  Certificate server = newCertificate("TevrakExt sample web server", *serverKey);
  addExtension(*server, *authority, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(*server, *authority, NID_key_usage, "critical,digitalSignature");
  addExtension(*server, *authority, NID_ext_key_usage, "serverAuth");
  addExtension(*server, *authority, NID_subject_key_identifier, "hash");
  addExtension(*server, *authority, NID_authority_key_identifier, "keyid:always");
  if (const std::string names = alternativeNames(hostNames); !names.empty()) {
    addExtension(*server, *authority, NID_subject_alt_name, names);
  }
  sign(*server, *authority, *authorityKey);
  return {std::move(authority), std::move(server), std::move(serverKey)};
}

std::string pemOf(X509& certificate) {
  const MemoryBio bio(BIO_new(BIO_s_mem()));
  require(bio && PEM_write_bio_X509(bio.get(), &certificate) == 1, "PEM_write_bio_X509");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(std::max(size, 0L)));
}

}  // namespace tevrak::localweb::internal
