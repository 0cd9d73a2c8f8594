// The history options that the audit and the demo share: --db, --no-history
// and --since.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>

namespace tevrak::tools {

struct HistoryOptions {
  std::string databaseFile;  // --db; empty for the default
  bool off = false;          // --no-history
  std::string since;         // --since ID|DATE; empty for the latest audit
};

void addHistoryOptions(CLI::App& command, HistoryOptions& options);

// The history file that options choose: --db, else the default
// (history_location.h). Throws AutomationError when there is none (no
// HOME); nullopt when history is off.
std::optional<std::filesystem::path> historyFileOf(const HistoryOptions& options);

}  // namespace tevrak::tools
