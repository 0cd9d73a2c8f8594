/*
 * Turns the command's or the server's options into a history path; a command without a place for
 * one gets an error, while a server gets nullopt.
 */
#include "session/history_choice.h"

#include "automation/automation_error.h"
#include "history/history_location.h"

namespace tevrak::session {

std::optional<std::filesystem::path> historyFileOf(const std::string& databaseFile, bool off) {
  if (off) return std::nullopt;
  if (!databaseFile.empty()) return std::filesystem::path(databaseFile);
  if (auto file = history::defaultHistoryFile()) return file;
  throw automation::AutomationError::invalidArgument(
      "no place for the audit history: set HOME, XDG_DATA_HOME or TEVRAK_HISTORY, or give --db or --no-history");
}

std::optional<std::filesystem::path> serverHistoryFileOf(const std::string& databaseFile,
                                                         const std::optional<DemoFolder>& demoFolder) {
  if (!databaseFile.empty()) return std::filesystem::path(databaseFile);
  // A demo whose folder could not be made gets nullopt here rather than falling through to the
  // user's default history.
  if (demoFolder) return demoFolder->historyFile();
  return history::defaultHistoryFile();
}

history::HistoryStore openExistingHistory(const std::string& databaseFile) {
  // value() is sure to hold a path: off is false by default, and historyFileOf then returns a file
  // or throws.
  const std::filesystem::path file = historyFileOf(databaseFile).value();
  std::error_code error;
  // With the error_code overload, a path that cannot be examined counts as missing instead of
  // throwing a filesystem_error.
  if (!std::filesystem::exists(file, error)) {
    throw automation::AutomationError::invalidArgument("no audit history at " + file.string() +
                                                       " (tevrak audit records one)");
  }
  return history::HistoryStore::openForReading(file);
}

}  // namespace tevrak::session
