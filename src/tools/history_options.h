// The history options that the audit and the demo share: --db, --no-history
// and --since.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>

#include "session/audit_session.h"

namespace tevrak::tools {

struct HistoryOptions {
  std::string databaseFile;  // --db; empty for the default
  bool off = false;          // --no-history
  std::string since;         // --since ID|DATE; empty for the latest audit
};

void addHistoryOptions(CLI::App& command, HistoryOptions& options);

// The history file and --since into an audit's request; false after saying
// why there is no history file to use.
bool useHistory(const HistoryOptions& options, session::SessionRequest& request);

}  // namespace tevrak::tools
