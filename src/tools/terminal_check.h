// Whether an output goes to a terminal, and whether to colour it there.
#pragma once

namespace tevrak::tools {

// isatty(3); false for a descriptor that is not open.
bool isTerminal(int descriptor) noexcept;

// Colour on standard output: a terminal, and NO_COLOR unset or empty.
bool wantsColour() noexcept;

}  // namespace tevrak::tools
