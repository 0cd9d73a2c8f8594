/*
 * Opens one SQLite connection and runs constant SQL text on it, one statement after another.
 * execute leaves preparing and stepping to SqliteStatement, which calls back into errorOf when a
 * call fails, so both classes report in one form.
 */
#include "sqlite_database.h"

#include <chrono>

#include "automation/automation_error.h"
#include "sqlite_statement.h"

namespace tevrak::history::internal {

namespace {

int flagsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::ReadOnly: return SQLITE_OPEN_READONLY;
    case OpenMode::ReadWrite: return SQLITE_OPEN_READWRITE;
    case OpenMode::Create: break;
  }
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, OpenMode mode) : file_(file) {
  sqlite3* connection = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
  // the same time.
  const int status = sqlite3_open_v2(file.c_str(), &connection, flagsOf(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
  // Even a failed open hands back a connection that holds the message.
  connection_.reset(connection);
  if (status != SQLITE_OK) throw errorOf("sqlite3_open_v2", status);
  // Extended codes keep the primary code in their low byte, which lastCallWasBusy relies on.
  sqlite3_extended_result_codes(connection, 1);
}

void SqliteDatabase::execute(std::string_view sql) {
  while (true) {
    const std::size_t start = sql.find_first_not_of(" \t\r\n;");
    if (start == std::string_view::npos) return;
    sql.remove_prefix(start);
    // A statement is prepared only after those before it have run, because it may name a table
    // that they create.
    SqliteStatement statement(*this, sql);
    while (statement.step()) {
    }
    sql = statement.rest();
  }
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout) {
  const int status = sqlite3_busy_timeout(handle(), static_cast<int>(timeout.count()));
  if (status != SQLITE_OK) throw errorOf("sqlite3_busy_timeout", status);
}

bool SqliteDatabase::lastCallWasBusy() const noexcept {
  // For example, SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
  const int status = sqlite3_errcode(handle()) & 0xff;
  return status == SQLITE_BUSY || status == SQLITE_LOCKED;
}

std::int64_t SqliteDatabase::lastInsertRowId() const noexcept { return sqlite3_last_insert_rowid(handle()); }

automation::AutomationError SqliteDatabase::errorOf(std::string_view call, int status) const {
  const char* message = handle() ? sqlite3_errmsg(handle()) : sqlite3_errstr(status);
  return automation::AutomationError::failure(std::string(call) + ": " + message + " (" + file_.string() + ")");
}

}  // namespace tevrak::history::internal
