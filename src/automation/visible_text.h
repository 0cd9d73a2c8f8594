// visibleText: text from the web made safe to show. A page can put control
// characters in a charset name or an anchor text; printed raw they would
// clear a terminal, retitle its window or, as a right-to-left override,
// reorder the rest of a table row. Every place that shows such text (the
// terminal table, error lines, notes, CSV cells) passes it through here;
// JSON keeps the exact text and escapes it as JSON does.
#pragma once

#include <string>
#include <string_view>

#include "automation/export.h"

namespace tevrak::automation {

// `text` with each of these written as a visible escape, everything else
// unchanged:
//  - C0 controls and DEL as "\x1b" (two lower-case hex digits), tab and line
//    breaks included;
//  - C1 controls (U+0080 to U+009F) and the bidirectional controls (U+061C,
//    U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as "\u202e";
//  - a byte that is not part of well-formed UTF-8 as "\xff".
// A backslash stays as it is, so the result is for reading, not for parsing.
// With Whitespace::Keep, tab, line feed and carriage return stay too (a CSV
// cell holds them in its quotes).
enum class Whitespace { Escape, Keep };
TEVRAK_EXPORT std::string visibleText(std::string_view text, Whitespace whitespace = Whitespace::Escape);

}  // namespace tevrak::automation
