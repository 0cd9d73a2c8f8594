/*
 * Registers the history options on a command, turns them into the file to use, and holds the store
 * open for one session. CLI11 fills the HistoryOptions only while parsing, so historyFileOf has
 * meaning only after the parse. The path it returns is what SessionHistory opens; record then
 * writes the audit and compares it with the one found for --since.
 */
#include "tools/history_options.h"

#include <chrono>

#include "automation/automation_error.h"
#include "history/audit_recording.h"
#include "history/change_recording.h"
#include "history/history_location.h"
#include "history/since_choice.h"

namespace tevrak::tools {

void addHistoryOptions(CLI::App& command, HistoryOptions& options) {
  CLI::Option* database =
      command.add_option("--db", options.databaseFile,
                         "The history file (default: TEVRAK_HISTORY, else $XDG_DATA_HOME/tevrak/history.sqlite)")
          ->type_name("FILE");
  // Giving both --no-history and --db is a parse error, so the two never compete later.
  command.add_flag("--no-history", options.off, "Record nothing and compare with nothing")->excludes(database);
  command.add_option("--since", options.since,
                     "Tell the changes since this audit (its number, or a date YYYY-MM-DD) instead of the latest")
      ->type_name("ID|DATE");
}

std::optional<std::filesystem::path> historyFileOf(const HistoryOptions& options) {
  // Tested first, so --no-history works even where no default place for the file can be found.
  if (options.off) return std::nullopt;
  if (!options.databaseFile.empty()) return std::filesystem::path(options.databaseFile);
  if (auto file = history::defaultHistoryFile()) return file;
  throw automation::AutomationError::invalidArgument(
      "no place for the audit history: set HOME, XDG_DATA_HOME or TEVRAK_HISTORY, or give --db or --no-history");
}

SessionHistory::SessionHistory(const std::filesystem::path& file, const HistoryOptions& options,
                               const std::string& domain)
    : store_(history::HistoryStore::open(file)) {
  // Looked up before this session records anything, so its own audit cannot be the one found.
  if (!options.since.empty()) since_ = history::auditSince(store_, domain, options.since);
}

history::AuditChanges SessionHistory::record(const audit::AuditResult& result, const audit::AuditRequest& request,
                                             history::Milliseconds started, history::Milliseconds ended) {
  history::AuditRecord audit = history::recordOf(result, request, started, ended, TEVRAK_VERSION);
  try {
    // A null pointer means that no --since was given.
    return history::recordWithChanges(store_, audit, since_ ? &*since_ : nullptr);
  } catch (const automation::AutomationError& error) {
    // Wrapped to add the file's path; exceptions of other types pass through unchanged.
    throw automation::AutomationError::failure("the audit could not be recorded in " + file().string() + ": " +
                                               error.description());
  }
}

// Reads the wall clock, which can be set back, so two readings need not be in order.
history::Milliseconds millisecondsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace tevrak::tools
