/*
 * Writes log lines to standard error, each built in full before the lock and sent in one call.
 */
#include "log_text.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "automation/visible_text.h"

namespace tevrak::web {

void logLine(std::string_view text) {
  static std::mutex mutex;
  std::string line = automation::visibleText(text) + "\n";
  std::lock_guard guard(mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tevrak::web
