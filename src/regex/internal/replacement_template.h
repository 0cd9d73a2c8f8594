// ReplacementTemplate: a replacement string read once into its pieces, then
// expanded for each match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "regex/compiled_pattern.h"

namespace tevrak::regex {

class ReplacementTemplate {
 public:
  // replacement must outlive the template. "$n" and "$nn" name a group only
  // if the pattern has that many groups; "$nn" falls back to "$n" followed by
  // a digit, and an unknown number stays as written.
  ReplacementTemplate(std::string_view replacement, std::size_t groupCount);

  // Appends the expansion for match of subject to out.
  void expand(std::string& out, std::string_view subject, const Match& match) const;

 private:
  enum class Kind { Literal, Group, WholeMatch, BeforeMatch, AfterMatch };
  struct Piece {
    Kind kind;
    std::string_view text;  // Literal
    std::size_t group = 0;  // Group, from 1
  };

  void parse(std::string_view replacement, std::size_t groupCount);

  std::vector<Piece> pieces_;
};

}  // namespace tevrak::regex
