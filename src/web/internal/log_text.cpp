/*
 * Makes text visible, then writes it with its newline in one call under a lock shared by all
 * callers.
 */
#include "log_text.h"

#include <cstdio>
#include <string>

#include "automation/mutex.h"
#include "automation/visible_text.h"

namespace tevrak::web {

void logLine(std::string_view text) {
  static automation::Mutex mutex;
  std::string line = automation::visibleText(text) + "\n";
  automation::MutexLock guard(mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tevrak::web
