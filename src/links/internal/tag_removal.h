// The anchor text of a link with its tags removed, as a global replacement
// of the tag pattern "<[^>]+>" by the empty string gives it: a "<", at least
// one character other than ">", and the first ">" after them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tevrak::links {

// text itself when it holds no tag, else the text without its tags, made in
// buffer. Tags end at ">", an ASCII byte, so the parts kept are whole
// characters of a UTF-8 text.
inline std::string_view withoutTags(std::string_view text, std::string& buffer) {
  std::size_t kept = 0;  // the text from here on is not yet copied
  bool removed = false;
  for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
    if (open + 1 >= text.size()) break;
    if (text[open + 1] == '>') continue;
    const std::size_t close = text.find('>', open + 2);
    // No ">" after this "<" means none after any later one.
    if (close == std::string_view::npos) break;
    if (!removed) buffer.clear();
    removed = true;
    buffer.append(text.substr(kept, open - kept));
    kept = close + 1;
    open = close;
  }
  if (!removed) return text;
  buffer.append(text.substr(kept));
  return buffer;
}

}  // namespace tevrak::links
