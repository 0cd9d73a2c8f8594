// The version record that the component library exports under
// kVersionInfoSymbol, so that tools can read the file's version information
// by loading it, as the platform reads a version resource.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tevrak::component {

struct VersionString {
  const char* name;
  const char* value;
};

struct VersionInfo {
  std::uint16_t fileVersion[4];
  std::uint16_t productVersion[4];
  std::uint32_t fileOs;     // 0x00000004: 32-bit Windows
  std::uint32_t fileType;   // 0x00000002: dynamic-link library
  const char* stringBlock;  // language and code page, "080404B0"
  const VersionString* strings;
  std::size_t stringCount;
};

inline constexpr const char* kVersionInfoSymbol = "TevrakVersionInfo";

}  // namespace tevrak::component
