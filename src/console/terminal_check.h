// Whether an output goes to a terminal, and whether to colour it there.
#pragma once

#include <cstddef>
#include <optional>

namespace tevrak::console {

// isatty(3); false for a descriptor that is not open.
bool isTerminal(int descriptor) noexcept;

// The width of the terminal on descriptor: its window size, else COLUMNS,
// else 80; nullopt when descriptor is no terminal.
std::optional<std::size_t> terminalWidth(int descriptor) noexcept;

// Colour on standard output: a terminal, and NO_COLOR unset or empty.
bool wantsColour() noexcept;

}  // namespace tevrak::console
