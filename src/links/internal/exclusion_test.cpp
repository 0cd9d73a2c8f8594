#include "exclusion_test.h"

#include <string.h>

#include <algorithm>

#include "exclusion_list.h"
#include "harvest_patterns.h"

namespace tevrak::links {

namespace {

bool isLiteralDomain(std::string_view domain) {
  return std::all_of(domain.begin(), domain.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
}

// ASCII only: under the pattern's ignore-case rule no other character has
// an ASCII letter as its equivalent.
char foldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

std::string folded(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), foldedAscii);
  return result;
}

}  // namespace

ExclusionTest::ExclusionTest(const std::string& domain)
    : pattern_(exclusionPattern(domain)), literal_(isLiteralDomain(domain)) {
  if (!literal_) return;
  const std::string names = domain + kExclusionList;
  for (std::size_t begin = 0;;) {
    const std::size_t bar = names.find('|', begin);
    alternatives_.push_back(folded(std::string_view(names).substr(begin, bar - begin)));
    if (bar == std::string::npos) break;
    begin = bar + 1;
  }
}

bool ExclusionTest::excludes(std::string_view host, regex::EarlyRegExp& regExp) {
  if (!literal_) {
    if (!patternSet_) regExp.setPattern(pattern_);
    patternSet_ = true;
    return regExp.test(host);
  }
  foldedHost_.assign(host);
  std::transform(foldedHost_.begin(), foldedHost_.end(), foldedHost_.begin(), foldedAscii);
  return std::any_of(alternatives_.begin(), alternatives_.end(), [&](const std::string& name) {
    return ::memmem(foldedHost_.data(), foldedHost_.size(), name.data(), name.size()) != nullptr;
  });
}

}  // namespace tevrak::links
