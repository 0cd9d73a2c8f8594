/*
 * Wraps one prepared SQLite statement from compilation to the reading of its rows. The constructor
 * compiles the first statement of a text, the bind overloads fill its parameters and can be
 * chained, and each step() moves to a row whose columns the readers then convert. Column readers
 * make sense only after step() has returned true. A failed prepare, bind or step is thrown as an
 * error built by the database object, which is held by reference and must outlive the statement.
 */
#include "sqlite_statement.h"

#include "automation/automation_error.h"
#include "sqlite_database.h"

namespace tevrak::history::internal {

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql) : database_(database) {
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int status = sqlite3_prepare_v2(database.handle(), sql.data(), static_cast<int>(sql.size()), &statement, &tail);
  statement_.reset(statement);
  check(status, "sqlite3_prepare_v2");
  // A view into the caller's text, not a copy, so it is good only while that text lives. For
  // "BEGIN; COMMIT" it is " COMMIT", which SqliteDatabase::execute prepares next.
  rest_ = sql.substr(static_cast<std::size_t>(tail - sql.data()));
}

void SqliteStatement::check(int status, std::string_view call) const {
  if (status != SQLITE_OK) throw database_.errorOf(call, status);
}

SqliteStatement& SqliteStatement::bind(int parameter, std::int64_t value) {
  check(sqlite3_bind_int64(statement_.get(), parameter, value), "sqlite3_bind_int64");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, std::string_view value) {
  // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so a temporary string may be
  // bound.
  check(sqlite3_bind_text64(statement_.get(), parameter, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        "sqlite3_bind_text64");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int parameter, std::nullopt_t) {
  check(sqlite3_bind_null(statement_.get(), parameter), "sqlite3_bind_null");
  return *this;
}

bool SqliteStatement::step() {
  // An empty text (only a comment, say) prepares to no statement.
  if (!statement_) return false;
  const int status = sqlite3_step(statement_.get());
  if (status == SQLITE_ROW) return true;
  if (status == SQLITE_DONE) return false;
  throw database_.errorOf("sqlite3_step", status);
}

void SqliteStatement::run() {
  while (step()) {
  }
}

// sqlite3_reset repeats the error of the last step, which step() has already thrown, so its result
// is dropped.
void SqliteStatement::reset() noexcept { sqlite3_reset(statement_.get()); }

bool SqliteStatement::isNull(int column) const noexcept {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

// NULL reads as 0 here; optionalInteger tells the two apart.
std::int64_t SqliteStatement::integer(int column) const noexcept {
  return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::text(int column) const {
  const unsigned char* bytes = sqlite3_column_text(statement_.get(), column);
  // Asked after the text, since fetching the text may convert the value and change its length in
  // bytes.
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const noexcept {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

std::optional<std::string> SqliteStatement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

}  // namespace tevrak::history::internal
