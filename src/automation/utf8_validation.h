// isValidUtf8: a fast check that text is well-formed UTF-8 (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), sixteen bytes at a
// time where the processor allows. It accepts exactly what PCRE2's own check
// accepts, so the regular-expression engine can skip that slower check, and
// a decoder can take a valid body whole.
#pragma once

#include <string_view>

#include "automation/export.h"

namespace tevrak::automation {

TEVRAK_EXPORT bool isValidUtf8(std::string_view text) noexcept;

}  // namespace tevrak::automation
