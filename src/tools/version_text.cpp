#include "tools/version_text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <curl/curl.h>
#include <duktape.h>
#include <hiredis/hiredis.h>
#include <openssl/crypto.h>
#include <pcre2.h>
#include <sqlite3.h>

#include <sstream>

#include "tools/build_info.h"

namespace tevrak::tools {

namespace {

std::string pcre2Version() {
  char buffer[64] = {};
  if (pcre2_config(PCRE2_CONFIG_VERSION, buffer) < 0) return "unknown";
  return buffer;
}

std::string curlVersion() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info && info->version ? info->version : "unknown";
}

// Duktape is compiled into the program, so its header's version is the one
// that runs.
std::string duktapeVersion() {
  const long version = DUK_VERSION;
  return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
         std::to_string(version % 100);
}

// hiredis tells its version only in its header; the library's soname keeps
// the one that runs to the same ABI.
std::string hiredisVersion() {
  return std::to_string(HIREDIS_MAJOR) + "." + std::to_string(HIREDIS_MINOR) + "." + std::to_string(HIREDIS_PATCH);
}

}  // namespace

std::string versionText() {
  std::ostringstream text;
  text << "tevrak " << kProgramVersion << "\n"
       << "commit " << kProgramCommit << "\n"
       << "PCRE2 " << pcre2Version() << "\n"
       << "libcurl " << curlVersion() << "\n"
       << "SQLite " << sqlite3_libversion() << "\n"
       << "Duktape " << duktapeVersion() << "\n"
       << "hiredis " << hiredisVersion() << "\n"
       << OpenSSL_version(OPENSSL_VERSION);
  return text.str();
}

}  // namespace tevrak::tools
