// SqliteDatabase: sole owner of one SQLite connection. Every failure of a
// SQLite call becomes an AutomationError naming the call, the library's own
// message and the database file.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "automation/automation_error.h"
#include "automation/unique_handle.h"

namespace tevrak::history::internal {

enum class OpenMode {
  ReadOnly,   // never writes the file, nor needs to write beside it
  ReadWrite,  // the file must exist
  Create,     // read and write, creating the file when it is missing
};

class SqliteDatabase {
 public:
  // Throws AutomationError when SQLite cannot open the file. SQLite reads
  // lazily, so a file that is not a database fails at its first statement
  // (for ReadOnly, at the first read, made here). busyTimeout as
  // setBusyTimeout, from the start.
  SqliteDatabase(const std::filesystem::path& file, OpenMode mode,
                 std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(0));

  // Runs SQL text that the program holds as a constant (one statement or
  // several); values always go through SqliteStatement's bindings.
  void execute(std::string_view sql);

  // Waits up to this long for another connection's lock before a call
  // fails as busy.
  void setBusyTimeout(std::chrono::milliseconds timeout);

  std::int64_t lastInsertRowId() const noexcept;
  // Whether the last failed call failed because another connection held a
  // lock that the busy time-out did not see released (or that SQLite will
  // not wait for, such as a change of journal mode).
  bool lastCallWasBusy() const noexcept;
  sqlite3* handle() const noexcept { return connection_.get(); }
  const std::filesystem::path& file() const noexcept { return file_; }

  // The error for a failed call on this connection: "CALL: MESSAGE (FILE)".
  [[nodiscard]] automation::AutomationError errorOf(std::string_view call, int status) const;

 private:
  static void close(sqlite3* connection) noexcept { sqlite3_close_v2(connection); }
  void openConnection(const std::string& name, int flags);

  std::filesystem::path file_;
  automation::UniqueHandle<sqlite3*, &SqliteDatabase::close, 0> connection_;
};

}  // namespace tevrak::history::internal
