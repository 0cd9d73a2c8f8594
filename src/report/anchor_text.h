// An anchor's text as a reader sees it. getLinks gives the text between
// the tags as the page's source holds it, character references and all
// ("&lt;b&gt;武林&lt;/b&gt;"); the reports show what a browser would.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::report {

// The text with its character references decoded: decimal and hexadecimal
// ones, and the named ones that pages write in link texts (amp, lt, gt,
// quot, apos, nbsp, copy, reg, middot, hellip, the dashes and quotes, ...).
// An unknown name or a reference without its ";" stays as written. A
// reference to a control character, a surrogate or beyond U+10FFFF gives
// nothing; tabs and line breaks, written or referenced, become spaces.
// The result is data still: it is escaped wherever it is written into
// HTML, and made safe for a terminal or a CSV cell where it goes there.
std::string decodedText(std::string_view text);

}  // namespace tevrak::report
