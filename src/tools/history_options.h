// The history options that the audit and the demo share: --db, --no-history
// and --since, and SessionHistory, the history side of one audit session:
// opened before the audit, so that a history that cannot be used stops the
// command before any partner is checked, and written once the audit is done.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>

#include "audit/audit_runner.h"
#include "history/audit_changes.h"
#include "history/history_store.h"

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

class SessionHistory {
 public:
  // Opens the history and finds the audit named by --since. Throws
  // AutomationError naming the file when either fails.
  SessionHistory(const std::filesystem::path& file, const HistoryOptions& options, const std::string& domain);

  // Records the audit in one transaction and returns its changes. Throws
  // AutomationError naming the file when the recording fails.
  history::AuditChanges record(const audit::AuditResult& result, const audit::AuditRequest& request,
                               history::Milliseconds started, history::Milliseconds ended);

  const std::filesystem::path& file() const noexcept { return store_.file(); }

 private:
  history::HistoryStore store_;
  std::optional<history::AuditRecord> since_;
};

// Now, as the history counts time.
history::Milliseconds millisecondsNow();

}  // namespace tevrak::tools
