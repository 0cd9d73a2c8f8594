// HistoryStore: the audit history, one SQLite file that every audit is
// recorded in and that `tevrak history` and `tevrak diff` read. The file
// is opened in WAL mode with a busy time-out, so audits of different sites
// from several processes at once all land.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/audit_changes.h"
#include "history/audit_record.h"
#include "history/audit_series.h"

namespace tevrak::history {

namespace internal {
class SqliteDatabase;
}

// One line of `tevrak history DOMAIN`.
struct AuditListing {
  std::int64_t id = 0;
  Milliseconds started = 0;
  Milliseconds ended = 0;
  bool interrupted = false;
  AuditTally tally;
  std::int64_t changes = 0;  // since the audit before it
};

// A site of the history, for the server's list of sites.
struct SiteListing {
  std::string domain;
  std::int64_t audits = 0;
  AuditListing latest;
};

// One audit's finding for one partner, for `tevrak history --partner`.
struct PartnerMoment {
  std::int64_t auditId = 0;
  Milliseconds started = 0;
  PartnerRecord partner;
};

class HistoryStore {
 public:
  // Opens the history in file, creating it (and its folder) when it does
  // not exist, and brings an older schema up to date. Throws
  // AutomationError naming the file, and leaves the file untouched, when
  // it cannot be opened, is not a SQLite database, holds other data than
  // an audit history, or was written by a newer version of the program.
  // A path that is there but is no regular file (a folder, /dev/null) is
  // refused as well.
  static HistoryStore open(const std::filesystem::path& file);

  // Opens an existing history to read it, without writing to the file or
  // needing to write beside it, so that a user who may only read it can.
  // A history of an older schema is opened as open() does, to bring it up
  // to date. Throws AutomationError as open() does, and "no audit history
  // at FILE" when it does not exist.
  static HistoryStore openForReading(const std::filesystem::path& file);

  HistoryStore(HistoryStore&&) noexcept;
  HistoryStore& operator=(HistoryStore&&) noexcept;
  ~HistoryStore();

  const std::filesystem::path& file() const noexcept;

  // Records the audit in one transaction, with the number of its changes
  // since the audit before, and returns its id (also set in audit.id).
  std::int64_t record(AuditRecord& audit, std::int64_t changeCount);

  std::optional<AuditRecord> audit(std::int64_t id);
  // The latest audit of the domain that started before the given time
  // (any time when nullopt), ties broken by id.
  std::optional<AuditRecord> latestAudit(const std::string& domain, std::optional<Milliseconds> before = std::nullopt);
  // The audit before the given one of the same domain.
  std::optional<AuditRecord> auditBefore(const AuditRecord& audit);

  // The domain's audits, oldest first.
  std::vector<AuditListing> audits(const std::string& domain);
  // One partner in each of the domain's audits that listed it, oldest first.
  std::vector<PartnerMoment> timeline(const std::string& domain, const std::string& host);

  // Every audited site with its latest audit, by domain.
  std::vector<SiteListing> sites();
  // The charts' figures (audit_series.h): the site's last `last` audits
  // (every one for 0), and the partner in each audit that listed it.
  SiteSeries siteSeries(const std::string& domain, std::size_t last = 0);
  PartnerSeries partnerSeries(const std::string& domain, const std::string& host);

 private:
  explicit HistoryStore(std::unique_ptr<internal::SqliteDatabase> database);

  std::unique_ptr<internal::SqliteDatabase> database_;
};

}  // namespace tevrak::history
