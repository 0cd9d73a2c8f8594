// What an audit of a site's friend links found: one PartnerResult per
// partner link that getLinks accepted, and the AuditResult around them.
// Plain values, filled in by the audit runner and read by the reports.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "automation/error_codes.h"

namespace tevrak::audit {

struct PartnerLink {
  int index = 0;  // the entry's position in getLinks' entries, from 1
  std::string address;
  std::string anchorText;
  // The text after "http://" up to the next "/", "?" or "#": the host as
  // getLinks takes it, a port included. The metric methods are asked for it.
  std::string host;
};

// The group of ten that an entry belongs to, as getLinks' group counter
// counts them: it steps up at entries 10, 20, 30, ... so group 1 holds
// entries 1 to 9 and group g entries 10(g-1) to 10g-1.
inline int groupOf(int index) { return index / 10 + 1; }

// An automation error that one call of the audit raised.
struct CallFailure {
  std::string method;
  automation::HResult code = 0;
  std::string description;
};

// The one fetch of the partner page.
enum class FetchOutcome {
  Page,           // an answer with a page, whatever its status
  RequestFailed,  // no answer: the name did not resolve, the connection broke, a time-out ran out
  Undecodable,    // an answer came, but its body could not be decoded
};

struct PageFetch {
  FetchOutcome outcome = FetchOutcome::Page;
  // The HTTP status of the answer; nullopt when none arrived or it is unknown.
  std::optional<int> httpStatus;
  // Why there is no page text (the request's or the decoder's failure);
  // nullopt for a Page.
  std::optional<std::string> failure;
  std::string pageText;  // decoded, whatever the status
  std::chrono::milliseconds elapsed{0};
};

struct PartnerResult {
  PartnerLink link;
  PageFetch fetch;
  // wl's verdict on the page text (on "错误" after a failed fetch); nullopt
  // when wl itself would fail (a page that cannot be decoded, a domain
  // that is not a valid pattern).
  std::optional<bool> backLink;
  // Whether an anchor to the domain stands in the markup outside comments
  // and scripts; false when the page only mentions the domain.
  bool backLinkAnchor = false;
  // "nofollow", "sponsored", "ugc" (or several), or "meta robots".
  std::optional<std::string> nofollow;
  std::optional<std::size_t> outboundLinks;  // nullopt without a page
  // The answers of the metric methods for the partner's host; nullopt when
  // the call raised an error (then it is in failures).
  std::optional<std::string> baidu, kz, guge, pr;
  std::vector<CallFailure> failures;
};

enum class PartnerVerdict {
  Ok,          // links back with a followed anchor
  Nofollow,    // links back, but the link is not followed
  Unlinked,    // the page holds the domain, but no anchor to it
  NoBackLink,  // the page does not hold the domain
  Failed,      // no page: the fetch failed, or the status is not 200
};

PartnerVerdict verdictOf(const PartnerResult& partner);
// "ok", "nofollow", "unlinked", "no-back-link", "failed".
const char* verdictName(PartnerVerdict verdict);

struct AuditResult {
  std::string domain;
  unsigned jobs = 0;
  // getLinks' count of accepted links (-1 when the page held no link) and
  // its group counter.
  int linkCount = 0;
  int groupCounter = 1;
  std::vector<PartnerLink> ignored;  // partners left out by request
  std::size_t partnerCount = 0;      // partners to check: accepted minus ignored
  std::vector<PartnerResult> partners;  // those checked, in page order
  std::vector<PartnerLink> notReached;  // those a stop left unchecked
  bool interrupted = false;
  // Set when the home page itself could not be fetched.
  std::optional<std::string> homePageFailure;
  std::chrono::milliseconds elapsed{0};
};

struct AuditSummary {
  std::size_t partners = 0;     // to check
  std::size_t checked = 0;
  std::size_t linkingBack = 0;  // wl's verdict is yes
  std::size_t nofollow = 0;     // linking back, but not followed
  std::size_t failed = 0;
};

AuditSummary summarize(const AuditResult& result);

}  // namespace tevrak::audit
