#include "sqlite_database.h"

#include <cerrno>
#include <chrono>

#include "automation/automation_error.h"
#include "sqlite_statement.h"

namespace tevrak::history::internal {

namespace {

// "file:PATH?immutable=1", with the characters a URI gives a meaning to
// escaped.
std::string immutableUri(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

int flagsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::ReadOnly:
      return SQLITE_OPEN_READONLY;
    case OpenMode::ReadWrite:
      return SQLITE_OPEN_READWRITE;
    case OpenMode::Create:
      break;
  }
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, OpenMode mode, std::chrono::milliseconds busyTimeout)
    : file_(file) {
  openConnection(file.string(), flagsOf(mode));
  setBusyTimeout(busyTimeout);
  if (mode != OpenMode::ReadOnly) return;
  // A reader of a history in WAL mode needs the shared-memory file beside
  // it. When it is absent, no connection has the history open and its log
  // is empty; a reader who may not create that file (the folder is not
  // theirs) then reads the file as it stands.
  try {
    execute("SELECT count(*) FROM sqlite_schema");
  } catch (const automation::AutomationError&) {
    const int status = sqlite3_extended_errcode(handle());
    if ((status & 0xff) != SQLITE_READONLY && (status & 0xff) != SQLITE_CANTOPEN) throw;
    openConnection(immutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    setBusyTimeout(busyTimeout);
  }
}

void SqliteDatabase::openConnection(const std::string& name, int flags) {
  sqlite3* connection = nullptr;
  const int status = sqlite3_open_v2(name.c_str(), &connection, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // Even a failed open hands back a connection that holds the message.
  connection_.reset(connection);
  if (status != SQLITE_OK) throw errorOf("sqlite3_open_v2", status);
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
  const std::string detail = std::string(call) + ": " + message;
  // SQLite tells of a full disk as "disk I/O error" when the write that
  // failed was its log's or its shared memory's; the errno says which.
  const int systemError = handle() ? sqlite3_system_errno(handle()) : 0;
  if ((status & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT) {
    return automation::AutomationError::failure("the disk is full: cannot write " + file_.string() + " (" + detail +
                                                ")");
  }
  return automation::AutomationError::failure(detail + " (" + file_.string() + ")");
}

}  // namespace tevrak::history::internal
