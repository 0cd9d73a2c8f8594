#include "tools/history_command_support.h"

#include <iostream>

#include "automation/automation_error.h"
#include "tools/history_options.h"

namespace tevrak::tools {

std::optional<history::HistoryStore> openExistingHistory(const std::string& databaseFile) {
  try {
    HistoryOptions options;
    options.databaseFile = databaseFile;
    const std::filesystem::path file = historyFileOf(options).value();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
      std::cerr << "tevrak: no audit history at " << file.string() << " (tevrak audit records one)\n";
      return std::nullopt;
    }
    return history::HistoryStore::openForReading(file);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return std::nullopt;
  }
}

}  // namespace tevrak::tools
