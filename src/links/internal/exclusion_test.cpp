#include "exclusion_test.h"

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

// Whether host holds name, folded, at offset.
bool holdsAt(std::string_view host, std::size_t offset, const std::string& name) {
  if (host.size() - offset < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (foldedAscii(host[offset + i]) != name[i]) return false;
  }
  return true;
}

}  // namespace

ExclusionTest::ExclusionTest(const std::string& domain)
    : pattern_(exclusionPattern(domain)), literal_(isLiteralDomain(domain)) {
  if (!literal_) return;
  const std::string names = domain + kExclusionList;
  for (std::size_t begin = 0;;) {
    const std::size_t bar = names.find('|', begin);
    const std::string name = folded(std::string_view(names).substr(begin, bar - begin));
    if (name.empty()) {
      hasEmpty_ = true;
    } else {
      alternatives_.push_back(name);
    }
    if (bar == std::string::npos) break;
    begin = bar + 1;
  }
  // A literal domain holds no "|", so there are seven alternatives at most.
  for (std::size_t k = 0; k < alternatives_.size(); ++k) {
    const auto first = static_cast<unsigned char>(alternatives_[k][0]);
    startingWith_[first] |= std::uint32_t{1} << k;
    // A folded letter begins the alternative in either case.
    if (first >= 'a' && first <= 'z') startingWith_[first & ~0x20u] |= std::uint32_t{1} << k;
  }
}

bool ExclusionTest::excludes(std::string_view host, regex::EarlyRegExp& regExp) {
  if (!literal_) {
    if (!patternSet_) regExp.setPattern(pattern_);
    patternSet_ = true;
    return regExp.test(host);
  }
  if (hasEmpty_) return true;
  for (std::size_t at = 0; at < host.size(); ++at) {
    for (std::uint32_t candidates = startingWith_[static_cast<unsigned char>(host[at])]; candidates != 0;
         candidates &= candidates - 1) {
      if (holdsAt(host, at, alternatives_[static_cast<std::size_t>(__builtin_ctz(candidates))])) return true;
    }
  }
  return false;
}

}  // namespace tevrak::links
