// ExclusionTest: whether a host is dropped by the exclusion pattern, the
// site's domain and the listed domains as one alternation, letters compared
// without regard to case.
//
// A domain of letters, digits, dots and hyphens (every real one) makes each
// alternative a literal once its dots and hyphens are escaped, so the test
// is one pass over the host, folded to lower case, that compares the
// alternatives only where one of them begins with the byte at hand. Any other
// domain is a pattern as the page wrote it, and goes to the RegExp object,
// which also raises its fault when it does not compile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "regex/early_regexp.h"

namespace tevrak::links {

class ExclusionTest {
 public:
  explicit ExclusionTest(const std::string& domain);

  // regExp serves a domain that is no literal; its pattern is set at the
  // first host, so a page without links never compiles it.
  bool excludes(std::string_view host, regex::EarlyRegExp& regExp);

 private:
  std::string pattern_;
  bool literal_;
  bool patternSet_ = false;
  bool hasEmpty_ = false;                  // an empty alternative matches every host
  std::vector<std::string> alternatives_;  // lower case, none empty
  // For each byte, the alternatives that begin with it folded, as bits.
  std::array<std::uint32_t, 256> startingWith_{};
};

}  // namespace tevrak::links
