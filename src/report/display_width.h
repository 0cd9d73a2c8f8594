// The width of text on a terminal: how many columns a UTF-8 string takes in
// a monospaced font, by Unicode's character widths (utf8proc). Wide and
// full-width characters (CJK, hangul, most emoji) take two columns, and a
// user-perceived character counts once: its combining marks, emoji
// modifiers and joined parts add nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tevrak::report {

// Columns of one code point: 0, 1 or 2. Control characters count as 0.
int codePointWidth(char32_t codePoint) noexcept;

// Columns of a UTF-8 text, one grapheme cluster at a time. A byte that does
// not start a valid sequence counts as one column, so a broken text still
// lines up.
std::size_t displayWidth(std::string_view text) noexcept;

// The longest start of text that fits in width columns, with "…" at its end
// when something was cut off. Never splits a user-perceived character.
std::string truncateToWidth(std::string_view text, std::size_t width);

// Text that is safe to print on a terminal: every run of white space (line
// breaks and tabs included) becomes one space, the ends are trimmed, and
// other control characters (escape sequences among them), bidirectional
// controls and broken bytes are shown as automation::visibleText shows them.
std::string terminalSafe(std::string_view text);

}  // namespace tevrak::report
