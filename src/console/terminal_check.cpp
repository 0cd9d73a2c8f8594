/*
 * Asks the system and the environment how output should look on a given descriptor.
 */
#include "console/terminal_check.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tevrak::console {

bool isTerminal(int descriptor) noexcept { return ::isatty(descriptor) == 1; }

std::optional<std::size_t> terminalWidth(int descriptor) noexcept {
  if (!isTerminal(descriptor)) return std::nullopt;
  winsize size{};
  // A terminal may report zero columns, which counts as unknown.
  if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const std::string_view text(columns);
    std::size_t width = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
    // The whole text must be a number above zero: "120" gives 120, while "120x" and "0" fall
    // through to 80.
    if (error == std::errc() && end == text.data() + text.size() && width > 0) return width;
  }
  return 80;
}

bool wantsColour() noexcept {
  const char* noColour = std::getenv("NO_COLOR");
  return isTerminal(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0');
}

}  // namespace tevrak::console
