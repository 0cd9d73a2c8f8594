// The changes between two audits of one site: what a webmaster who audits
// every week wants to hear first. computeChanges is a pure function of the
// two records.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/audit_record.h"

namespace tevrak::history {

enum class ChangeKind {
  New,        // on the home page now, not before
  Gone,       // on the home page before, not now
  Lost,       // linked back before, no longer
  Regained,   // links back again
  Nofollow,   // a followed link back turned nofollow
  Followed,   // a nofollow link back is followed again
  Failed,     // now failing (no page, or a status other than 200)
  Recovered,  // failed before, answers now
  Outbound,   // outbound links more than doubled, to above a hundred
  Baidu,      // Baidu's index count changed by more than half
  Google,     // Google's index count changed by more than half
  Stale,      // Baidu's snapshot became older than seven days
  // The exchange ledger's findings, each when it is new since an audit
  // that had a ledger too:
  WeDropped,        // a partner of the ledger left our home page
  AnchorChanged,    // the link back's text stopped matching the agreed one
  NotOnAgreedPage,  // the link back left the agreed page
  NotInLedger,      // a partner on our home page fell out of the ledger
};

inline constexpr ChangeKind kAllChangeKinds[] = {
    ChangeKind::New,      ChangeKind::Gone,     ChangeKind::Lost,   ChangeKind::Regained,
    ChangeKind::Nofollow, ChangeKind::Followed, ChangeKind::Failed, ChangeKind::Recovered,
    ChangeKind::Outbound, ChangeKind::Baidu,    ChangeKind::Google, ChangeKind::Stale,
    ChangeKind::WeDropped, ChangeKind::AnchorChanged, ChangeKind::NotOnAgreedPage, ChangeKind::NotInLedger,
};

// "new", "gone", "lost", "regained", "nofollow", "followed", "failed",
// "recovered", "outbound", "baidu", "google", "stale", and the ledger's
// "we-dropped", "anchor-changed", "not-on-agreed-page", "not-in-ledger": the
// names of the JSON and CSV fields and of --fail-on.
const char* changeName(ChangeKind kind);
std::optional<ChangeKind> changeKindNamed(const std::string& name);

struct PartnerChange {
  ChangeKind kind = ChangeKind::New;
  std::string host;
  int position = 0;  // in the newer audit's list; in the older one for Gone
  // The value before and after, where the kind has one (the rel mark, the
  // outbound count, an index count, the snapshot date); else empty.
  std::string before;
  std::string after;
  // For Failed: the start of the first audit of the failing run.
  std::optional<Milliseconds> failingSince;
};

struct AuditReference {
  std::int64_t id = 0;
  Milliseconds started = 0;
};

struct AuditChanges {
  // The audit compared with; nullopt when there is none (the site's first
  // audit), and then there are no changes.
  std::optional<AuditReference> since;
  std::vector<PartnerChange> changes;  // in the newer audit's order, gone partners last
  // Not a change, but what a report shows beside them: the partners that
  // failed in both audits, with the start of their failing run.
  std::vector<std::pair<std::string, Milliseconds>> stillFailing;

  std::vector<const PartnerChange*> of(const std::string& host) const;
  std::optional<Milliseconds> failingSinceOf(const std::string& host) const;
};

// The changes from before to after. Partners are matched by host; only
// partners that both audits checked are compared beyond New and Gone.
// before may be null (no earlier audit).
AuditChanges computeChanges(const AuditRecord* before, const AuditRecord& after);

// "YYYY-MM-DD" snapshot dates older than this, counted from the audit's
// start, are stale.
inline constexpr int kStaleSnapshotDays = 7;

}  // namespace tevrak::history
