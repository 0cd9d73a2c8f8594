#include "sqlite_transaction.h"

#include "sqlite_database.h"

namespace tevrak::history::internal {

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  database_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  // A failed rollback leaves the transaction to SQLite, which rolls it
  // back when the connection closes; a destructor cannot report it.
  if (open_) sqlite3_exec(database_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  database_.execute("COMMIT");
  open_ = false;
}

}  // namespace tevrak::history::internal
