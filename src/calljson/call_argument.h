// The argument forms of `tevrak call`: plain text is a string, @PATH the
// bytes of a file as a byte array, :empty Empty, :int:N a 16-bit integer; a
// string that begins with @ or : is written with that character doubled.
#pragma once

#include <string_view>

#include "automation/variant.h"

namespace tevrak::calljson {

// Throws std::invalid_argument for an unknown :form, a bad number or an
// unreadable file.
automation::Variant parseCallArgument(std::string_view text);

}  // namespace tevrak::calljson
