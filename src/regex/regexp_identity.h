// The identity of the RegExp class, by which callers create it through
// activation, as the platform's regular-expression object is created.
#pragma once

#include "automation/guid.h"

namespace tevrak::regex {

inline constexpr const char* kRegExpProgId = "VBScript.RegExp";
inline constexpr automation::Guid kRegExpClassId = automation::makeGuid("{C7F1A3E0-2B84-4D6F-9E15-6A0B3C9D7E52}");

}  // namespace tevrak::regex
