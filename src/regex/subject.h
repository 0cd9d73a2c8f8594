// Subject: the text a search reads, and whether it is already known to be
// well-formed UTF-8. Any text converts to a subject that the search checks
// first. A link harvest searches thousands of short parts of its page, and
// checking each of them cost more than searching it; a part of a checked
// text, cut where characters begin, is valid without a new check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "automation/utf8_validation.h"

namespace tevrak::regex {

class Subject {
 public:
  // Implicit: any text is a subject.
  Subject(std::string_view text) noexcept : text_(text) {}
  Subject(const std::string& text) noexcept : text_(text) {}
  Subject(const char* text) noexcept : text_(text) {}

  // text, known valid when it is: one pass over it. A text that is not valid
  // stays unchecked, so that its search reports the fault.
  static Subject checked(std::string_view text) noexcept {
    Subject subject(text);
    subject.knownValid_ = automation::isValidUtf8(text);
    return subject;
  }

  // The bytes [begin, end) of this text, known valid when this text is and
  // both ends fall where characters begin (as the ends of a match do).
  Subject part(std::size_t begin, std::size_t end) const noexcept {
    Subject piece(text_.substr(begin, end - begin));
    piece.knownValid_ = knownValid_ && startsCharacter(begin) && startsCharacter(end);
    return piece;
  }

  std::string_view text() const noexcept { return text_; }
  bool knownValid() const noexcept { return knownValid_; }

 private:
  // The end of the text counts as a start.
  bool startsCharacter(std::size_t offset) const noexcept {
    return offset >= text_.size() || (static_cast<unsigned char>(text_[offset]) & 0xC0) != 0x80;
  }

  std::string_view text_;
  bool knownValid_ = false;
};

}  // namespace tevrak::regex
