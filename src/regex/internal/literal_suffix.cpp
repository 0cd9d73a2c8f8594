#include "literal_suffix.h"

#include <string.h>

#include <algorithm>

#include "utf8.h"

namespace tevrak::regex {

namespace {

bool isAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) noexcept { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAsciiPunctuation(char c) noexcept { return c > ' ' && c < 0x7F && !isAsciiLetter(c) && !isDigit(c); }
char foldAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads a pattern from its start and keeps the run of literal characters
// that ends it at the top level. Every construct that is not a plain literal
// ends the run; every construct that could make a match depend on text past
// its end, or that the reader does not follow, makes read() fail.
class SuffixReader {
 public:
  explicit SuffixReader(std::string_view pattern) : pattern_(pattern) {}

  bool read() {
    while (pos_ < pattern_.size()) {
      if (!readToken()) return false;
    }
    return depth_ == 0;
  }

  const std::string& run() const noexcept { return run_; }

 private:
  bool readToken() {
    switch (pattern_[pos_]) {
      case '\\':
        return readEscape();
      case '[':
        return skipClass();
      case '(':
        return openGroup();
      case ')':
        ++pos_;
        run_.clear();
        return --depth_ >= 0;
      case '|':
        // A top-level alternative may end anywhere.
        ++pos_;
        run_.clear();
        return depth_ > 0;
      case '$':
        return false;
      case '{':
        skipBraces();
        return true;
      case '*':
      case '+':
      case '?':
      case '.':
      case '^':
      case ']':
      case '}':
        ++pos_;
        run_.clear();
        return true;
      default:
        literal(utf8SequenceLength(static_cast<unsigned char>(pattern_[pos_])));
        return true;
    }
  }

  void literal(std::size_t length) {
    length = std::min(length, pattern_.size() - pos_);
    if (depth_ == 0) run_.append(pattern_.substr(pos_, length));
    pos_ += length;
  }

  bool readEscape() {
    if (pos_ + 1 >= pattern_.size()) return false;
    const char escaped = pattern_[pos_ + 1];
    if (isAsciiPunctuation(escaped)) {
      ++pos_;
      literal(1);
      return true;
    }
    run_.clear();
    pos_ += 2;
    if (isDigit(escaped)) {
      // A back-reference, or a legacy octal escape: all its digits.
      while (pos_ < pattern_.size() && isDigit(pattern_[pos_])) ++pos_;
      return true;
    }
    switch (escaped) {
      case 'd':
      case 'D':
      case 'w':
      case 'W':
      case 's':
      case 'S':
      case 'b':
      case 'B':
      case 'n':
      case 'r':
      case 't':
      case 'f':
      case 'v':
        return true;
      case 'x':
        return skipHexDigits(2);
      case 'u':
        return skipHexDigits(4);
      case 'c':
        if (pos_ >= pattern_.size() || !isAsciiLetter(pattern_[pos_])) return false;
        ++pos_;
        return true;
      default:
        return false;
    }
  }

  bool skipHexDigits(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++pos_) {
      if (pos_ >= pattern_.size() || !isHexDigit(pattern_[pos_])) return false;
    }
    return true;
  }

  bool skipClass() {
    run_.clear();
    ++pos_;
    while (pos_ < pattern_.size()) {
      if (pattern_[pos_] == '\\') {
        pos_ += 2;
      } else if (pattern_[pos_++] == ']') {
        return true;
      }
    }
    return false;
  }

  // Only plain and non-capturing groups: lookahead reads past the match,
  // and lookbehind and named groups are not worth following here.
  bool openGroup() {
    run_.clear();
    if (pattern_.substr(pos_, 2) == "(?") {
      if (pattern_.substr(pos_, 3) != "(?:") return false;
      pos_ += 3;
    } else {
      ++pos_;
    }
    ++depth_;
    return true;
  }

  // A counted quantifier ("{2}", "{1,}", "{1,2}") is skipped whole; any other
  // "{" is a literal brace. Either way the run ends.
  void skipBraces() {
    run_.clear();
    std::size_t at = pos_ + 1;
    auto digits = [&] {
      const std::size_t start = at;
      while (at < pattern_.size() && isDigit(pattern_[at])) ++at;
      return at > start;
    };
    if (digits()) {
      if (at < pattern_.size() && pattern_[at] == ',') {
        ++at;
        digits();
      }
      if (at < pattern_.size() && pattern_[at] == '}') {
        pos_ = at + 1;
        return;
      }
    }
    ++pos_;
  }

  std::string_view pattern_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string run_;
};

}  // namespace

std::optional<LiteralSuffix> LiteralSuffix::of(std::string_view pattern, PatternOptions options) {
  SuffixReader reader(pattern);
  if (!reader.read() || reader.run().empty()) return std::nullopt;
  if (options.ignoreCase) {
    for (char c : reader.run()) {
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      if (foldAscii(c) == 'k' || foldAscii(c) == 's') return std::nullopt;
    }
  }
  return LiteralSuffix(reader.run(), options.ignoreCase);
}

bool LiteralSuffix::occursAt(std::string_view subject, std::size_t position) const noexcept {
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const char c = subject[position + i];
    if (caseless_ ? foldAscii(c) != foldAscii(text_[i]) : c != text_[i]) return false;
  }
  return true;
}

std::size_t LiteralSuffix::searchEnd(std::string_view subject) const noexcept {
  const std::size_t length = text_.size();
  const char last = text_.back();
  if (caseless_ && isAsciiLetter(last)) {
    for (std::size_t end = subject.size(); end >= length; --end) {
      if (occursAt(subject, end - length)) return end;
      if (end == length) break;
    }
    return 0;
  }
  // Candidates end with the suffix's last character, which memrchr finds.
  std::size_t end = subject.size();
  while (end >= length) {
    const void* found = end == 0 ? nullptr : ::memrchr(subject.data(), last, end);
    if (found == nullptr) return 0;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - subject.data());
    if (at + 1 >= length && occursAt(subject, at + 1 - length)) return at + 1;
    end = at;
  }
  return 0;
}

}  // namespace tevrak::regex
