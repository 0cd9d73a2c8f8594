#include "openssl_handles.h"

#include <openssl/err.h>

#include <string>

namespace tevrak::localweb::internal {

automation::AutomationError openSslError(std::string_view call) {
  std::string description = "OpenSSL " + std::string(call) + " failed";
  for (unsigned long error = ERR_get_error(); error != 0; error = ERR_get_error()) {
    char reason[256];
    ERR_error_string_n(error, reason, sizeof reason);
    description += std::string(": ") + reason;
  }
  return automation::AutomationError::failure(std::move(description));
}

void clearOpenSslErrors() noexcept { ERR_clear_error(); }

}  // namespace tevrak::localweb::internal
