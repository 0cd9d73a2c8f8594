// AuditRecord: one audit as the history keeps it, every field of the JSON
// report in plain values, so that two audits can be compared long after
// they ran and by later versions of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tevrak::history {

// Times are milliseconds since 1970-01-01 UTC.
using Milliseconds = std::int64_t;

// Whether the audit checked a partner of the home page's list.
enum class Coverage {
  Checked,
  Ignored,     // left out by request
  NotReached,  // the audit was stopped before it came to the partner
};

struct CallFailureRecord {
  std::string method;
  std::string code;  // "0x800A005B"
  std::string description;
};

struct RedirectRecord {
  std::int64_t status = 0;
  std::string address;
};

struct PartnerRecord {
  int position = 0;  // the entry's position in getLinks' list, from 1
  std::string host;
  std::string address;
  std::string anchorText;
  Coverage coverage = Coverage::Checked;
  // The fields below are those of a checked partner.
  std::string verdict;  // the verdict's name: "ok", "nofollow", "no-back-link", "failed", ...
  std::string outcome;  // "page", "request-failed", "undecodable"
  std::optional<std::int64_t> httpStatus;
  std::optional<std::string> failure;      // the request's or decoder's own text
  std::optional<std::string> failureCode;  // "0x80072F8F", when one was known
  // The way to the answer when it was redirected: each redirect, then the
  // final answer; empty otherwise.
  std::vector<RedirectRecord> redirects;
  std::int64_t milliseconds = 0;
  std::optional<bool> backLink;
  bool backLinkAnchor = false;
  std::optional<std::string> backLinkText;  // the first anchor's that links back
  std::optional<std::string> nofollow;
  std::optional<std::int64_t> outboundLinks;
  std::optional<std::string> baidu, kz, guge, pr;
  std::vector<CallFailureRecord> failures;
  // The ledger's findings on the partner, by name ("anchor-changed", ...);
  // empty when it has none or the audit had no ledger.
  std::vector<std::string> ledgerFindings;
  // For a failed partner: the start of the first audit of its current run
  // of failures, so a report can say since when it is dead.
  std::optional<Milliseconds> failingSince;

  bool failed() const { return coverage == Coverage::Checked && verdict == "failed"; }
  // Checked, and wl's verdict on the page is yes.
  bool linksBack() const { return coverage == Coverage::Checked && backLink.value_or(false); }
  // A followed anchor links back from a page that answered and that robots.txt
  // leaves to the crawlers, as the audit's headline counts them.
  bool followedLinkBack() const {
    return linksBack() && backLinkAnchor && !nofollow && !failed() && verdict != "nofollow";
  }
};

struct AuditRecord {
  std::int64_t id = 0;  // the history's number for it; 0 before it is recorded
  std::string domain;
  Milliseconds started = 0;
  Milliseconds ended = 0;
  std::string options;  // the audit's options as a JSON object
  std::string version;  // of the tevrak program that ran it
  bool interrupted = false;
  // With a ledger, the sites it agreed with that the home page lacked;
  // nullopt for an audit without one.
  std::optional<std::vector<std::string>> ledgerDropped;
  std::vector<PartnerRecord> partners;  // the home page's list, in its order
};

// The partners of an audit by host, for matching two audits' lists
// without a search of one list per partner of the other.
class PartnerIndex {
 public:
  explicit PartnerIndex(const AuditRecord& audit);
  const PartnerRecord* find(const std::string& host) const;

 private:
  std::unordered_map<std::string_view, const PartnerRecord*> byHost_;
};

// The counts that `tevrak history` lists for an audit.
struct AuditTally {
  std::int64_t partners = 0;     // on the home page's list
  std::int64_t linkingBack = 0;  // with a followed link back (followedLinkBack)
  std::int64_t nofollow = 0;     // with the verdict nofollow
  std::int64_t failed = 0;
};

AuditTally tallyOf(const AuditRecord& audit);

// Carries the start of each failing run over from the audit before: a
// partner that failed then and fails now has failed since that run began;
// one that fails afresh, since this audit.
void carryFailingSince(const AuditRecord* before, AuditRecord& current);

}  // namespace tevrak::history
