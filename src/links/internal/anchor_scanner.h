// AnchorScanner: the matches of the link pattern (harvest_patterns.h) in a
// page, left to right as a global, case-insensitive search finds them,
// found without the regular-expression engine.
//
// The pattern is fixed, so its backtracking can be worked out once:
// - "<a", then at least one character, then the first "href=" whose tail
//   matches. The tail depends only on where that "href=" stands, so when no
//   "href=" after one "<a" has a tail that matches, none after a later "<a"
//   has either, and the search is over.
// - The tail: an optional quote, "http://", the longest run of characters
//   other than U+0001, tab, ">" and space (at least one), given back to the
//   last copy of the quote inside the run when there was one (a group that
//   took no part matches the empty string), then everything up to the first
//   ">", then the content: at least one character, up to the first "</a>".
// All the pattern's literals and stops are ASCII, so bytes compare as
// characters in UTF-8 and every span starts and ends where a character does.
//
// The searches for the run's end, the quote, ">" and "</a>" remember their
// last answer, which the next "href=" (always further right) can reuse, so a
// page costs time linear in its length however its anchors nest.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tevrak::links {

struct AnchorMatch {
  std::string_view address;  // the pattern's group 2, "http://..."
  std::string_view content;  // group 3, the anchor's content
};

class AnchorScanner {
 public:
  // page must outlive the scanner.
  explicit AnchorScanner(std::string_view page) noexcept : page_(page) {}

  // The next match, or std::nullopt when there are no more.
  std::optional<AnchorMatch> next() noexcept;

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  // A search from a position whose answer also holds for any later start
  // up to that answer.
  struct Remembered {
    std::size_t from = kNone;
    std::size_t found = kNone;
    bool holdsFor(std::size_t start) const noexcept {
      return from != kNone && start >= from && (found == kNone || start <= found);
    }
  };

  std::optional<AnchorMatch> tailAt(std::size_t href) noexcept;
  std::size_t findOpening(std::size_t from) const noexcept;
  std::size_t findHref(std::size_t from) const noexcept;
  std::size_t runEnd(std::size_t from) noexcept;
  std::size_t lastQuote(char quote, std::size_t from, std::size_t runEnd) noexcept;
  std::size_t nextTagEnd(std::size_t from) noexcept;
  std::size_t nextClosingTag(std::size_t from) noexcept;

  std::string_view page_;
  std::size_t position_ = 0;
  bool finished_ = false;
  // The match that tailAt found ends here.
  std::size_t matchEnd_ = 0;
  Remembered run_;
  Remembered tagEnd_;
  Remembered closingTag_;
  // The last single and double quote before run_.found, searched back to
  // quoteFrom_[k] (kNone when none stands there).
  std::size_t quoteRun_[2] = {kNone, kNone};
  std::size_t quoteFrom_[2] = {kNone, kNone};
  std::size_t quoteFound_[2] = {kNone, kNone};
};

}  // namespace tevrak::links
