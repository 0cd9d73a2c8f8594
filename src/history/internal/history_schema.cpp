#include "history_schema.h"

#include <string>

#include "audit_rows.h"
#include "automation/automation_error.h"
#include "history/audit_changes.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "sqlite_transaction.h"

namespace tevrak::history::internal {

namespace {

// The first schema: the audits and their partners. A partner's failures
// are a JSON array; they are shown, never searched.
constexpr const char* kSchema1 = R"sql(
CREATE TABLE audits (
  id INTEGER PRIMARY KEY,
  domain TEXT NOT NULL,
  started_ms INTEGER NOT NULL,
  ended_ms INTEGER NOT NULL,
  options TEXT NOT NULL,
  version TEXT NOT NULL,
  interrupted INTEGER NOT NULL
);
CREATE TABLE partners (
  audit_id INTEGER NOT NULL REFERENCES audits(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  host TEXT NOT NULL,
  address TEXT NOT NULL,
  anchor_text TEXT NOT NULL,
  coverage TEXT NOT NULL,
  verdict TEXT NOT NULL,
  outcome TEXT NOT NULL,
  http_status INTEGER,
  failure TEXT,
  milliseconds INTEGER NOT NULL,
  back_link INTEGER,
  back_link_anchor INTEGER NOT NULL,
  nofollow TEXT,
  outbound_links INTEGER,
  baidu TEXT,
  kz TEXT,
  guge TEXT,
  pr TEXT,
  failures TEXT NOT NULL,
  failing_since_ms INTEGER,
  PRIMARY KEY (audit_id, position)
) WITHOUT ROWID;
PRAGMA application_id = 1414943307;
PRAGMA user_version = 1;
)sql";

// The second: each audit's counts and number of changes kept beside it, so
// that listing a long history reads one row per audit; and the indexes for
// a site's audits and a partner's timeline.
constexpr const char* kSchema2 = R"sql(
ALTER TABLE audits ADD COLUMN partner_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE audits ADD COLUMN linking_back INTEGER NOT NULL DEFAULT 0;
ALTER TABLE audits ADD COLUMN nofollow_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE audits ADD COLUMN failed_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE audits ADD COLUMN change_count INTEGER NOT NULL DEFAULT 0;
CREATE INDEX audits_by_domain ON audits (domain, started_ms);
CREATE INDEX partners_by_host ON partners (host, audit_id);
)sql";

// The third: what the fetch's failure code was and the redirects that led
// to its answer. The counts are filled afresh, since "link back" now counts
// followed links only, as the audit's headline does, and "nofollow" the
// verdict.
constexpr const char* kSchema3 = R"sql(
ALTER TABLE partners ADD COLUMN failure_code TEXT;
ALTER TABLE partners ADD COLUMN redirects TEXT NOT NULL DEFAULT '[]';
)sql";

// The fourth: the text of the partner's link back, the exchange ledger's
// findings on each partner (a JSON array of their names) and the ledger's
// partners that the home page lacked (a JSON array of sites; NULL for an
// audit without a ledger).
constexpr const char* kSchema4 = R"sql(
ALTER TABLE partners ADD COLUMN back_link_text TEXT;
ALTER TABLE partners ADD COLUMN ledger_findings TEXT NOT NULL DEFAULT '[]';
ALTER TABLE audits ADD COLUMN ledger_dropped TEXT;
)sql";

// Fills the counts of every audit afresh.
void fillCounts(SqliteDatabase& database) {
  SqliteStatement audits(database, "SELECT id FROM audits ORDER BY domain, started_ms, id");
  std::vector<std::int64_t> ids;
  while (audits.step()) ids.push_back(audits.integer(0));
  std::optional<AuditRecord> before;
  for (const std::int64_t id : ids) {
    AuditRecord audit = loadAuditRow(database, id).value();
    if (before && before->domain != audit.domain) before.reset();
    const auto changes = computeChanges(before ? &*before : nullptr, audit);
    updateCounts(database, id, tallyOf(audit), static_cast<std::int64_t>(changes.changes.size()));
    before = std::move(audit);
  }
}

std::int64_t pragmaValue(SqliteDatabase& database, const char* sql) {
  SqliteStatement statement(database, sql);
  return statement.step() ? statement.integer(0) : 0;
}

}  // namespace

void migrate(SqliteDatabase& database) {
  if (pragmaValue(database, "PRAGMA user_version") == kSchemaVersion) return;
  SqliteTransaction transaction(database);
  const std::int64_t version = pragmaValue(database, "PRAGMA user_version");
  if (version > kSchemaVersion) {
    throw automation::AutomationError::failure(database.file().string() + " was changed by a newer tevrak meanwhile");
  }
  if (version < 1) database.execute(kSchema1);
  if (version < 2) {
    database.execute(kSchema2);
    database.execute("PRAGMA user_version = 2");
  }
  if (version < 3) database.execute(kSchema3);
  if (version < 4) database.execute(kSchema4);
  // The rows are read with every column of the latest schema, so the counts
  // are filled once all of them are there.
  if (version < 3) fillCounts(database);
  database.execute("PRAGMA user_version = 4");
  transaction.commit();
}

}  // namespace tevrak::history::internal
