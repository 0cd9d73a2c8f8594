#include "request_parser.h"

#include <charconv>
#include <vector>

#include "automation/text_compare.h"

namespace tevrak::localweb::internal {

namespace {

using automation::equalsIgnoringAsciiCase;
using automation::lowerAscii;

constexpr std::string_view kWhitespace = " \t";

// Strips spaces and tabs only, so a stray CR survives for the caller to see. Text that is all
// blank gives an empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

// The token characters of RFC 9110. The ranges are spelled out so that the locale has no say and
// bytes above 0x7F fail.
bool isTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isTokenCharacter(c)) return false;
  }
  return true;
}

// Removes one CR per line, so "a\r\r\n" yields "a\r", which the header check then refuses. Blank
// lines are dropped at both ends but kept in between. The views point into head.
std::vector<std::string_view> splitLines(std::string_view head) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const auto end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string lowerCase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lowerAscii(c);
  return lowered;
}

// Splits "host", "host:port" or "[v6]:port"; userinfo before '@' is dropped.
bool parseAuthority(std::string_view authority, ServedRequest& request) {
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view hostPart = authority;
  std::string_view portPart;
  // Colons inside the brackets belong to the address, so a port is looked for only after the
  // closing one: "[::1]:8080" gives host "[::1]", brackets included, and port 8080.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    hostPart = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portPart = rest.substr(1);
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    hostPart = authority.substr(0, colon);
    portPart = authority.substr(colon + 1);
  }
  // An empty port, as in "host:", is accepted and leaves request.port as it was.
  if (!portPart.empty()) {
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(portPart.data(), portPart.data() + portPart.size(), port);
    // Refuses "80x", where parsing stops early, and 65536, which does not fit in 16 bits.
    if (error != std::errc{} || end != portPart.data() + portPart.size()) return false;
    request.port = port;
  }
  request.host = lowerCase(hostPart);
  return true;
}

// origin-form "/p?q", absolute-form "http://host/p?q", asterisk-form "*".
bool parseTarget(std::string_view target, ServedRequest& request) {
  if (target == "*" || target.starts_with('/')) {
    request.path = std::string(target);
    return true;
  }
  const auto schemeEnd = target.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  const std::string_view scheme = target.substr(0, schemeEnd);
  if (!equalsIgnoringAsciiCase(scheme, "http") && !equalsIgnoringAsciiCase(scheme, "https")) return false;
  std::string_view rest = target.substr(schemeEnd + 3);
  const auto pathStart = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, pathStart);
  if (authority.empty() || !parseAuthority(authority, request)) return false;
  if (pathStart == std::string_view::npos) {
    request.path = "/";
  } else {
    request.path =
        rest[pathStart] == '?' ? "/" + std::string(rest.substr(pathStart)) : std::string(rest.substr(pathStart));
  }
  return true;
}

// authority-form "host:port", which CONNECT alone uses: a port, a host,
// and nothing else.
bool parseConnectTarget(std::string_view target, ServedRequest& request) {
  if (target.find_first_of("/?#@") != std::string_view::npos || !parseAuthority(target, request)) return false;
  return request.port.has_value() && !request.host.empty();
}

bool parseRequestLine(std::string_view line, ServedRequest& request) {
  const auto firstSpace = line.find(' ');
  const auto lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return false;
  const std::string_view method = line.substr(0, firstSpace);
  const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = line.substr(lastSpace + 1);
  if (!isToken(method) || target.empty()) return false;
  // No space and no control character: RFC 9112 allows neither in a target.
  for (char c : target) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  request.method = std::string(method);
  request.target = std::string(target);
  request.version = std::string(version);
  return method == "CONNECT" ? parseConnectTarget(target, request) : parseTarget(target, request);
}

bool parseHeaderLine(std::string_view line, ServedRequest& request) {
  const auto colon = line.find(':');
  // The token test on the name refuses an empty name, a space before the colon and a folded line
  // that happens to contain a colon.
  if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return false;
  // A bare CR or a NUL inside a value is refused, as RFC 9110 lets a
  // recipient do, rather than handed on to a handler as part of the value.
  if (line.find_first_of(std::string_view("\r\0", 2), colon) != std::string_view::npos) return false;
  // Repeated fields are all kept, in the order they came, with the name's spelling unchanged.
  request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  return true;
}

// Compares whole list elements: "keep-alive, Close" holds "close", but "closed" does not.
bool hasToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    if (equalsIgnoringAsciiCase(trim(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::optional<ServedRequest> parseRequestHead(std::string_view head) {
  const std::vector<std::string_view> lines = splitLines(head);
  ServedRequest request;
  if (lines.empty() || !parseRequestLine(lines.front(), request)) return std::nullopt;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!parseHeaderLine(lines[i], request)) return std::nullopt;
  }
  // An absolute target names the host; the Host header only stands in for it.
  if (request.host.empty()) {
    // A missing or empty Host leaves the host empty without failing the request; one that does not
    // parse, such as "[::1", fails it.
    if (const auto host = request.header("Host"); host && !host->empty() && !parseAuthority(*host, request)) {
      return std::nullopt;
    }
  }
  return request;
}

// Leading blank lines are skipped first, or they would pass for the end of the head, yet the
// result counts them. For "GET / HTTP/1.1\r\n\r\n" the first newline is at 15, the CR at 16 is
// stepped over, and the newline at 17 gives 18.
std::optional<std::size_t> findHeadEnd(std::string_view received) {
  std::size_t start = 0;
  while (start < received.size() && (received[start] == '\r' || received[start] == '\n')) ++start;
  for (std::size_t newline = received.find('\n', start); newline != std::string_view::npos;
       newline = received.find('\n', newline + 1)) {
    std::size_t next = newline + 1;
    if (next < received.size() && received[next] == '\r') ++next;
    if (next < received.size() && received[next] == '\n') return next + 1;
  }
  return std::nullopt;
}

// Judges only the bytes before the first space and leaves the rest to the parser. Nothing but line
// breaks is still undecided, hence true; "GET\r\n" is false, since the line ends before a space.
bool couldBeRequest(std::string_view received) {
  const auto start = received.find_first_not_of("\r\n");
  if (start == std::string_view::npos) return true;
  for (char c : received.substr(start)) {
    if (c == ' ') return true;
    if (!isTokenCharacter(c)) return false;
  }
  return true;
}

// The defaults are opposite: 1.0 closes unless asked to keep alive, 1.1 stays open unless asked to
// close. The parser admits no other version.
bool wantsKeepAlive(const ServedRequest& request) {
  const auto connection = request.header("Connection");
  if (request.version == "HTTP/1.0") return connection && hasToken(*connection, "keep-alive");
  return !(connection && hasToken(*connection, "close"));
}

}  // namespace tevrak::localweb::internal
