// RobotsRules: what a site's robots.txt says a crawler may fetch, read the
// way the search engines read it: the groups whose User-agent names the
// crawler (letter case ignored), else the "*" groups; among their Allow and
// Disallow rules the longest that matches the path wins, Allow on a tie;
// "*" in a rule matches any run of characters and a final "$" the end of
// the path. Only the first kRobotsLimit bytes are read, as the engines do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::audit {

inline constexpr std::size_t kRobotsLimit = 500 * 1024;

class RobotsRules {
 public:
  static RobotsRules parse(std::string_view text);

  // crawler is a product token such as "Baiduspider" or "Googlebot"; path
  // is the path and query of the page ("/" at least).
  bool allows(std::string_view crawler, std::string_view path) const;

 private:
  struct Rule {
    bool allow = false;
    std::string pattern;
  };
  struct Group {
    std::vector<std::string> agents;  // lower case
    std::vector<Rule> rules;
  };
  std::vector<Group> groups_;
};

// The path and query of an absolute http or https address: "/" when it has
// none.
std::string pathOfAddress(std::string_view address);

}  // namespace tevrak::audit
