// Text broken into lines for a terminal of a given width: at spaces, or
// between two Chinese characters, but never so that a line starts with a
// closing mark (，。：）” …) or ends with an opening one (（“ …).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tevrak::report {

// text as lines of at most width columns, each line after the first
// indented as the first, each ending in "\n"; one line without a width.
std::string wrapToWidth(std::string_view text, std::string_view indent, std::optional<std::size_t> width);

}  // namespace tevrak::report
