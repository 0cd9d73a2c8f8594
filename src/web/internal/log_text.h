// The server's log: one line on standard error per event. Page errors may
// quote what a web page or a visitor sent, so every line goes through
// visibleText before it reaches a terminal.
#pragma once

#include <string_view>

namespace tevrak::web {

// Writes the line whole, even when workers log at once.
void logLine(std::string_view text);

}  // namespace tevrak::web
