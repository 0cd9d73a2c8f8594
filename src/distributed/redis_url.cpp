/*
 * Turns the text of a Redis address into a RedisUrl and prints one back with its login masked.
 * Parsing goes from the outside in: the scheme is cut off first, then the login, then the
 * database, and last the host and port. Once the login is off, a masked copy of the address is
 * built, and the later errors quote that copy. Numbers all go through one strict reader, which
 * throws AutomationError on bad input.
 */
#include "distributed/redis_url.h"

#include <charconv>

#include "automation/automation_error.h"

namespace tevrak::distributed {

using automation::AutomationError;

namespace {

// Accepts text only if from_chars consumes all of it and the value lies within lowest to highest,
// so "63x", "" and an overflowing number all throw. shown is quoted in the error and must already
// be masked.
int readNumber(std::string_view text, int lowest, int highest, const char* what, const std::string& shown) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) {
    throw AutomationError::invalidArgument("the Redis address " + shown + " has no valid " + what);
  }
  return value;
}

// %XX escapes, as a password with ':' or '@' in it must be written.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the '%'. One that is cut short or not hexadecimal is
    // kept as written, while "%40" becomes '@' and i skips its two digits.
    if (text[i] == '%' && i + 2 < text.size()) {
      int value = 0;
      const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      if (error == std::errc() && end == text.data() + i + 3) {
        decoded.push_back(static_cast<char>(value));
        i += 2;
        continue;
      }
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

}  // namespace

bool redisTlsAvailable() noexcept { return false; }

std::string RedisUrl::redacted() const {
  std::string text = tls ? "rediss://" : "redis://";
  if (!password.empty() || !user.empty()) text += "***@";
  // A host with a colon is an IPv6 address, which needs its brackets back to keep it apart from
  // the port.
  text += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  text += ":" + std::to_string(port);
  if (database != 0) text += "/" + std::to_string(database);
  return text;
}

RedisUrl parseRedisUrl(std::string_view text) {
  RedisUrl url;
  std::string_view rest;
  if (text.starts_with("redis://")) {
    rest = text.substr(8);
  } else if (text.starts_with("rediss://")) {
    rest = text.substr(9);
    url.tls = true;
  } else {
    throw AutomationError::invalidArgument("a Redis address begins with redis:// or rediss://");
  }
  // The login goes first, so that what follows can be shown.
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    // Splitting at the last '@' keeps an unescaped one inside the password: ":a@b@h" gives the
    // login ":a@b" and the host "h".
    const std::string_view login = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // The login is split before it is decoded, so an escaped colon never acts as the separator.
    // Without any colon the whole login is the password.
    if (const std::size_t colon = login.find(':'); colon != std::string_view::npos) {
      url.user = percentDecoded(login.substr(0, colon));
      url.password = percentDecoded(login.substr(colon + 1));
    } else {
      url.password = percentDecoded(login);
    }
  }
  const std::string shown = std::string(url.tls ? "rediss://" : "redis://") +
                            (url.password.empty() && url.user.empty() ? "" : "***@") + std::string(rest);
  std::string_view authority = rest.substr(0, rest.find('/'));
  if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
    std::string_view database = rest.substr(slash + 1);
    // A bare trailing slash leaves database 0.
    if (!database.empty()) url.database = readNumber(database, 0, 1 << 20, "database number", shown);
  }
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos)
      throw AutomationError::invalidArgument("the Redis address " + shown + " has no valid host");
    url.host = std::string(authority.substr(1, close - 1));
    // Only what follows the bracket stays in authority, so the colons of the IPv6 address are not
    // taken for a port's below.
    authority = authority.substr(close + 1);
    if (authority.starts_with(':'))
      port = authority.substr(1);
    else if (!authority.empty())
      throw AutomationError::invalidArgument("the Redis address " + shown + " has no valid host");
  } else {
    const std::size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (url.host.empty()) throw AutomationError::invalidArgument("the Redis address " + shown + " has no host");
  // "h" keeps the default port, but "h:" reaches readNumber with empty text and is refused.
  if (!port.empty() || authority.ends_with(':')) url.port = readNumber(port, 1, 65535, "port", shown);
  if (url.tls && !redisTlsAvailable()) {
    throw AutomationError::invalidArgument("this build of tevrak has no TLS for Redis (its hiredis has none): " +
                                           shown + " cannot be used; use redis:// through a TLS tunnel");
  }
  return url;
}

}  // namespace tevrak::distributed
