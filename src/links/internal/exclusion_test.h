// ExclusionTest: whether a host is dropped by the exclusion pattern, the
// site's domain and the listed domains as one alternation, letters compared
// without regard to case.
//
// A domain of letters, digits, dots and hyphens (every real one) makes each
// alternative a literal once its dots and hyphens are escaped, so the test
// is a search for each of them in the host, folded to lower case. Any other
// domain is a pattern as the page wrote it, and goes to the RegExp object,
// which also raises its fault when it does not compile.
#pragma once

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
  std::vector<std::string> alternatives_;  // lower case
  std::string foldedHost_;
};

}  // namespace tevrak::links
