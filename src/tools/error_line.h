// The one-line form of an automation error: "error 0xXXXXXXXX: DESCRIPTION".
#pragma once

#include <cstdio>
#include <string>

#include "automation/automation_error.h"
#include "automation/visible_text.h"

namespace tevrak::tools {

inline std::string formatCode(automation::HResult code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", code);
  return buffer;
}

// The description often quotes the web (a page's charset name, an address),
// so it is shown as visibleText shows it.
inline std::string errorLine(const automation::AutomationError& error) {
  return "error " + formatCode(error.code()) + ": " + automation::visibleText(error.description());
}

}  // namespace tevrak::tools
