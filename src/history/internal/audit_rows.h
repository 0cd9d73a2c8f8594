// The rows of one audit: writing them and reading them back. The caller
// holds the transaction.
#pragma once

#include <cstdint>
#include <optional>

#include "history/audit_record.h"

namespace tevrak::history::internal {

class SqliteDatabase;

// Inserts the audit and its partners; returns the audit's new id.
std::int64_t insertAuditRows(SqliteDatabase& database, const AuditRecord& audit, const AuditTally& tally,
                             std::int64_t changeCount);

// nullopt when no audit has this id.
std::optional<AuditRecord> loadAuditRow(SqliteDatabase& database, std::int64_t id);

// One partner of one audit, found by host; nullopt when the audit has none.
std::optional<PartnerRecord> loadPartnerRow(SqliteDatabase& database, std::int64_t auditId, const std::string& host);

void updateCounts(SqliteDatabase& database, std::int64_t id, const AuditTally& tally, std::int64_t changeCount);

}  // namespace tevrak::history::internal
