// The history's tables and their versions. The version is the database's
// user_version; each migration takes a database from one version to the
// next, and a database newer than kSchemaVersion is not touched.
#pragma once

#include <cstdint>

namespace tevrak::history::internal {

class SqliteDatabase;

// The database's application_id: "TVRK", which marks the file as ours.
inline constexpr std::int64_t kApplicationId = 0x5456524B;
inline constexpr std::int64_t kSchemaVersion = 4;

// Brings the database to kSchemaVersion in one transaction; a database
// already there is left alone. Safe against another process doing the
// same at the same time: the version is read under the write lock.
void migrate(SqliteDatabase& database);

}  // namespace tevrak::history::internal
