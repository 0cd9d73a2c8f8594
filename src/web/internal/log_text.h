// Text for the server's log on a terminal: page errors may quote what a
// web page or a visitor sent, so control characters, C1 controls and the
// bidirectional overrides are shown as "?" rather than sent to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace tevrak::web {

std::string printableForLog(std::string_view text);

// One line on standard error, whole, even when workers log at once.
void logLine(std::string_view text);

}  // namespace tevrak::web
