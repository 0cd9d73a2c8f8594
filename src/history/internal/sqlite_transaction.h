// SqliteTransaction: a transaction that rolls back unless committed, so an
// error or an early return leaves the database as it was.
#pragma once

namespace tevrak::history::internal {

class SqliteDatabase;

class SqliteTransaction {
 public:
  // BEGIN IMMEDIATE: takes the write lock at once (waiting out the busy
  // time-out), so that what the transaction reads cannot change under it.
  explicit SqliteTransaction(SqliteDatabase& database);
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  void commit();

 private:
  SqliteDatabase& database_;
  bool open_ = true;
};

}  // namespace tevrak::history::internal
