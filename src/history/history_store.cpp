#include "history/history_store.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "audit_rows.h"
#include "automation/automation_error.h"
#include "history_schema.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "sqlite_transaction.h"

namespace tevrak::history {

namespace {

using automation::AutomationError;
using internal::OpenMode;
using internal::SqliteDatabase;
using internal::SqliteStatement;

// Long enough for another process's audit to write its rows.
constexpr std::chrono::milliseconds kBusyTimeout{10000};

// Reads an existing file without writing to it (a read-only connection),
// refuses anything that is not an audit history this program can use, and
// returns its schema version.
std::int64_t inspectExisting(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::int64_t applicationId = 0, version = 0, objects = 0;
  try {
    SqliteDatabase database(file, OpenMode::ReadOnly, kBusyTimeout);
    // One statement, so one read: another program may be creating the
    // history this moment, and its schema and marks come in one commit.
    SqliteStatement marks(database,
                          "SELECT (SELECT application_id FROM pragma_application_id),"
                          " (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_schema)");
    if (marks.step()) {
      applicationId = marks.integer(0);
      version = marks.integer(1);
      objects = marks.integer(2);
    }
  } catch (const AutomationError& error) {
    throw AutomationError::failure("cannot use " + name + " as the audit history: " + error.description());
  }
  if (applicationId != internal::kApplicationId && (applicationId != 0 || objects != 0)) {
    throw AutomationError::failure(name + " is a SQLite database, but not an audit history of tevrak");
  }
  if (version > internal::kSchemaVersion) {
    throw AutomationError::failure(name + " was written by a newer tevrak (history schema " + std::to_string(version) +
                                   "; this one knows up to " + std::to_string(internal::kSchemaVersion) + ")");
  }
  return version;
}

// Whether file is there; throws when it is there but is no regular file (a
// folder, a device such as /dev/null), which SQLite would write beside.
bool existsAsRegularFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (error)
    throw AutomationError::failure("cannot use " + file.string() + " as the audit history: " + error.message());
  if (status.type() != std::filesystem::file_type::regular) {
    throw AutomationError::failure(file.string() + " is not a regular file, so it cannot be the audit history");
  }
  return true;
}

void createFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  // A bare name such as history.sqlite has no parent path and lies in the current folder, so there
  // is nothing to create.
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw AutomationError::failure("cannot create the folder " + folder.string() + ": " + error.message());
}

// WAL lets readers go on while an audit writes; NORMAL syncs at
// checkpoints, which WAL keeps safe against a crash. SQLite does not wait
// on a busy lock to change the journal mode, and two programs may create
// the file at once, so this step waits its own turn.
void useWriteAheadLog(SqliteDatabase& database) {
  // A steady clock keeps the limit right when the system time is changed during the wait.
  const auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
  while (true) {
    try {
      database.execute("PRAGMA journal_mode = WAL");
      break;
    } catch (const AutomationError&) {
      // Only a busy lock is worth another try; other errors, and a lock still held after the
      // deadline, go to the caller. The busy state belongs to the last call on this connection, so
      // it must be asked before anything else runs there.
      if (!database.lastCallWasBusy() || std::chrono::steady_clock::now() > deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Both settings belong to the connection, not the file, so every open has to make them. SQLite
  // ignores foreign_keys inside a transaction, so this must run outside one.
  database.execute("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
}

}  // namespace

HistoryStore HistoryStore::open(const std::filesystem::path& file) {
  if (existsAsRegularFile(file)) {
    std::error_code error;
    if (std::filesystem::file_size(file, error) > 0) inspectExisting(file);
  } else {
    createFolderOf(file);
  }
  auto database = std::make_unique<SqliteDatabase>(file, OpenMode::Create);
  database->setBusyTimeout(kBusyTimeout);
  useWriteAheadLog(*database);
  internal::migrate(*database);
  return HistoryStore(std::move(database));
}

HistoryStore HistoryStore::openForReading(const std::filesystem::path& file) {
  if (!existsAsRegularFile(file)) throw AutomationError::failure("no audit history at " + file.string());
  std::error_code error;
  if (std::filesystem::file_size(file, error) == 0) return open(file);
  // An older history is brought up to date first, which writes.
  if (inspectExisting(file) < internal::kSchemaVersion) return open(file);
  auto database = std::make_unique<SqliteDatabase>(file, OpenMode::ReadOnly, kBusyTimeout);
  return HistoryStore(std::move(database));
}

HistoryStore::HistoryStore(std::unique_ptr<SqliteDatabase> database) : database_(std::move(database)) {}
// The moves and the destructor are defined here because the header only declares SqliteDatabase,
// and unique_ptr needs the complete type to delete it. A moved-from store has no database, so its
// other methods must not be called.
HistoryStore::HistoryStore(HistoryStore&&) noexcept = default;
HistoryStore& HistoryStore::operator=(HistoryStore&&) noexcept = default;
HistoryStore::~HistoryStore() = default;

const std::filesystem::path& HistoryStore::file() const noexcept { return database_->file(); }

std::int64_t HistoryStore::record(AuditRecord& audit, std::int64_t changeCount) {
  internal::SqliteTransaction transaction(*database_);
  // If an insert throws, commit() is not reached and audit.id keeps its old value.
  audit.id = internal::insertAuditRows(*database_, audit, tallyOf(audit), changeCount);
  transaction.commit();
  return audit.id;
}

std::optional<AuditRecord> HistoryStore::audit(std::int64_t id) { return internal::loadAuditRow(*database_, id); }

std::optional<AuditRecord> HistoryStore::latestAudit(const std::string& domain, std::optional<Milliseconds> before) {
  // The limit is strict: with audits at 1000 and 2000, a limit of 2000 finds the one at 1000, and
  // a limit of 1000 finds none.
  SqliteStatement latest(*database_,
                         "SELECT id FROM audits WHERE domain = ?1 AND (?2 IS NULL OR started_ms < ?2)"
                         " ORDER BY started_ms DESC, id DESC LIMIT 1");
  latest.bind(1, domain).bind(2, before);
  if (!latest.step()) return std::nullopt;
  return audit(latest.integer(0));
}

std::optional<AuditRecord> HistoryStore::auditBefore(const AuditRecord& later) {
  SqliteStatement earlier(
      *database_,
      "SELECT id FROM audits WHERE domain = ?1 AND (started_ms < ?2 OR (started_ms = ?2 AND id < ?3))"
      " ORDER BY started_ms DESC, id DESC LIMIT 1");
  earlier.bind(1, later.domain).bind(2, later.started).bind(3, later.id);
  if (!earlier.step()) return std::nullopt;
  return audit(earlier.integer(0));
}

namespace {

constexpr const char* kListingColumns =
    "id, started_ms, ended_ms, interrupted, partner_count, linking_back, nofollow_count, failed_count, change_count";

AuditListing listingOf(const SqliteStatement& row) {
  AuditListing listing;
  listing.id = row.integer(0);
  listing.started = row.integer(1);
  listing.ended = row.integer(2);
  listing.interrupted = row.integer(3) != 0;
  listing.tally = {row.integer(4), row.integer(5), row.integer(6), row.integer(7)};
  listing.changes = row.integer(8);
  return listing;
}

}  // namespace

std::vector<AuditListing> HistoryStore::audits(const std::string& domain) {
  SqliteStatement select(
      *database_, std::string("SELECT ") + kListingColumns + " FROM audits WHERE domain = ?1 ORDER BY started_ms, id");
  select.bind(1, domain);
  std::vector<AuditListing> listings;
  while (select.step()) listings.push_back(listingOf(select));
  return listings;
}

std::vector<SiteListing> HistoryStore::sites() {
  // The latest audit of each domain: the one no later audit of it follows.
  SqliteStatement select(*database_,
                         std::string("SELECT ") + kListingColumns +
                             ", domain, (SELECT count(*) FROM audits AS every WHERE every.domain = audits.domain)"
                             " FROM audits WHERE NOT EXISTS (SELECT 1 FROM audits AS later WHERE later.domain ="
                             " audits.domain AND (later.started_ms > audits.started_ms OR (later.started_ms ="
                             " audits.started_ms AND later.id > audits.id))) ORDER BY domain");
  std::vector<SiteListing> sites;
  while (select.step()) sites.push_back({select.text(9), select.integer(10), listingOf(select)});
  return sites;
}

std::vector<PartnerMoment> HistoryStore::timeline(const std::string& domain, const std::string& host) {
  SqliteStatement select(
      *database_,
      "SELECT audits.id, audits.started_ms FROM partners JOIN audits ON audits.id = partners.audit_id"
      " WHERE partners.host = ?2 AND audits.domain = ?1 ORDER BY audits.started_ms, audits.id");
  select.bind(1, domain).bind(2, host);
  std::vector<PartnerMoment> moments;
  while (select.step()) {
    PartnerMoment moment;
    moment.auditId = select.integer(0);
    moment.started = select.integer(1);
    moments.push_back(std::move(moment));
  }
  for (PartnerMoment& moment : moments) {
    moment.partner = internal::loadPartnerRow(*database_, moment.auditId, host).value();
  }
  return moments;
}

}  // namespace tevrak::history
