// AccessToken: the secret that every request to a server beyond loopback
// must show: as "Authorization: Bearer TOKEN", or in the cookie that a
// request with "?token=TOKEN" in its address sets (HttpOnly,
// SameSite=Strict), so that a browser needs the token once. Compared in
// constant time; never written to a log.
#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace tevrak::web {

class AccessToken {
 public:
  // An empty token lets every request in.
  explicit AccessToken(std::string token);

  // True when the request may go on. Otherwise the response is made: 401,
  // or, for a GET that brought the right ?token=, the cookie and a redirect
  // to the same address without it.
  bool admit(const httplib::Request& request, httplib::Response& response) const;

 private:
  bool matches(std::string_view candidate) const noexcept;

  std::string token_;
};

// Equal lengths and bytes, in a time that depends on the lengths alone.
bool equalInConstantTime(std::string_view a, std::string_view b) noexcept;

}  // namespace tevrak::web
