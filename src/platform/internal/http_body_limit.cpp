/*
 * Reads the body limit from the environment on each call, so a bad setting surfaces as an
 * exception in the caller.
 */
#include "http_body_limit.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "automation/automation_error.h"

namespace tevrak::platform::internal {

std::uint64_t maxBodySize() {
  const char* setting = std::getenv("TEVRAK_MAX_BODY");
  if (!setting || *setting == '\0') return kDefaultMaxBody;
  const std::string_view text(setting);
  std::uint64_t limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  // The whole text must be digits: "64M" stops early, "-1" does not parse, and a number beyond 64
  // bits reports an error.
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw automation::AutomationError::invalidArgument("TEVRAK_MAX_BODY must be a number of bytes, not \"" +
                                                       std::string(text) + "\"");
  }
  return limit;
}

}  // namespace tevrak::platform::internal
