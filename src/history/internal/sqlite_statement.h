// SqliteStatement: one prepared statement, finalized by its destructor.
// Parameters are numbered from 1 and columns from 0, as in SQLite.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/unique_handle.h"

namespace tevrak::history::internal {

class SqliteDatabase;

class SqliteStatement {
 public:
  // Prepares the first statement of sql; rest() is the text after it.
  // Throws AutomationError with SQLite's message.
  SqliteStatement(SqliteDatabase& database, std::string_view sql);

  SqliteStatement& bind(int parameter, std::int64_t value);
  SqliteStatement& bind(int parameter, std::string_view value);
  SqliteStatement& bind(int parameter, std::nullopt_t);
  template <typename T>
  SqliteStatement& bind(int parameter, const std::optional<T>& value) {
    return value ? bind(parameter, *value) : bind(parameter, std::nullopt);
  }

  // Runs to the next row: true when one is ready to read, false when the
  // statement is done. Throws AutomationError on any failure (busy
  // included, once the busy time-out has run out).
  [[nodiscard]] bool step();
  // Runs a statement that returns no rows.
  void run();
  // Makes the statement ready to run again; the bindings stay.
  void reset() noexcept;

  bool isNull(int column) const noexcept;
  std::int64_t integer(int column) const noexcept;
  std::string text(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const noexcept;
  std::optional<std::string> optionalText(int column) const;

  std::string_view rest() const noexcept { return rest_; }

 private:
  static void finalize(sqlite3_stmt* statement) noexcept { sqlite3_finalize(statement); }
  void check(int status, std::string_view call) const;

  SqliteDatabase& database_;
  automation::UniqueHandle<sqlite3_stmt*, &SqliteStatement::finalize, 0> statement_;
  std::string_view rest_;
};

}  // namespace tevrak::history::internal
