// The yes and no images of the back-link check (linkimg/y.gif and
// linkimg/n.gif in the source tree, drawn by scripts/draw-linkimg.py),
// compiled into the program so that a report can embed them.
#pragma once

#include <string_view>

namespace tevrak::report {

// The GIF bytes; static storage.
std::string_view yesImage() noexcept;
std::string_view noImage() noexcept;

}  // namespace tevrak::report
