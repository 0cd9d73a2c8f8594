// LiteralSuffix: text that ends every match of a pattern, read from the
// pattern's form, so that a search can stop at the last place where that
// text occurs in the subject. No match can end beyond it, and a pattern
// without lookahead never reads past the end of its match, so searching the
// subject only up to there finds exactly the same matches. It is what makes
// a page with one unclosed anchor cost nothing for the link pattern, which
// ends in "<\/a>".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "regex/compiled_pattern.h"

namespace tevrak::regex {

class LiteralSuffix {
 public:
  // The suffix of an ECMAScript pattern when its form guarantees one: the
  // literal characters that end it, outside any group, unquantified, with no
  // alternation at the top, no lookaround and no "$" anywhere. With
  // ignoreCase only an ASCII suffix without "k" or "s" (letters that have
  // non-ASCII case partners in some rules) qualifies. Anything this reading
  // does not fully understand gives std::nullopt, which costs only speed.
  static std::optional<LiteralSuffix> of(std::string_view pattern, PatternOptions options);

  // Where the last occurrence of the suffix in subject ends, or 0 when it
  // does not occur: no match of the pattern ends after it.
  std::size_t searchEnd(std::string_view subject) const noexcept;

  const std::string& text() const noexcept { return text_; }

 private:
  LiteralSuffix(std::string text, bool caseless) : text_(std::move(text)), caseless_(caseless) {}

  bool occursAt(std::string_view subject, std::size_t position) const noexcept;

  std::string text_;
  bool caseless_;
};

}  // namespace tevrak::regex
