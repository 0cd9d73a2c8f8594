// The host of an http or https address as the URL standard reads it, in the
// one form the standard writes it: percent-escapes decoded, an international
// name in its ASCII (IDNA) form, letters in lower case, an IPv4 address in
// any of its number forms written as four decimal parts, an IPv6 address
// written short.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tevrak::platform::internal {

// The host as requests name it ("example.com", "192.168.0.1", "[::1]"), or
// nothing when the standard refuses it or a DNS name cannot be made of it;
// the reason goes to `problem`. Besides the standard's refusals (a code
// point no host may hold, invalid punycode, a last label that is a number
// but not an IPv4 address, an IPv6 address outside its grammar, "[::%31]"
// among them), a name that only becomes ASCII through IDNA must come out as
// letters, digits, hyphens and dots.
std::optional<std::string> standardHost(std::string_view host, std::string& problem);

}  // namespace tevrak::platform::internal
