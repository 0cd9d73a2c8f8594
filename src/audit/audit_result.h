// What an audit of a site's friend links found: one PartnerResult per
// partner link that getLinks accepted, and the AuditResult around them.
// Plain values, filled in by the audit runner and read by the reports.
#pragma once

#include <chrono>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audit/agreement.h"
#include "automation/error_codes.h"

namespace tevrak::audit {

// Where the audit found a partner link.
enum class LinkSource {
  GetLinks,  // in getLinks' list: an http:// anchor of the home page
  Https,     // an https:// anchor of the home page, beside getLinks' list
};

struct PartnerLink {
  // The entry's position in getLinks' entries, from 1; https links are
  // numbered on after them.
  int index = 0;
  std::string address;
  std::string anchorText;
  // The text after "http://" up to the next "/", "?" or "#": the host as
  // getLinks takes it, a port included (after "https://" for an https
  // link). The metric methods are asked for it.
  std::string host;
  LinkSource source = LinkSource::GetLinks;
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

// One answer on the way to the partner page: a redirect, or the last answer.
struct RedirectHop {
  int status = 0;
  std::string address;
  bool operator==(const RedirectHop&) const = default;
};

struct PageFetch {
  FetchOutcome outcome = FetchOutcome::Page;
  // The HTTP status of the answer; nullopt when none arrived or it is unknown.
  std::optional<int> httpStatus;
  // Why there is no page text, in the request's or the decoder's own words
  // (the raw text, for whoever debugs; reports word it themselves); nullopt
  // for a Page.
  std::optional<std::string> failure;
  // The error code behind failure, where the request object or the
  // decoder gave one.
  std::optional<automation::HResult> failureCode;
  // The way to the answer when it was redirected: each redirect, then the
  // final answer with its address; empty when the partner's address
  // answered itself or nothing answered.
  std::vector<RedirectHop> redirects;
  // The answer's X-Robots-Tag header; empty without one.
  std::string robotsTag;
  std::string pageText;  // decoded, whatever the status
  std::chrono::milliseconds elapsed{0};
};

// The address that gave the answer: the last hop of a redirect chain, else
// the partner's own address.
inline const std::string& finalAddressOf(const PageFetch& fetch, const std::string& address) {
  return fetch.redirects.empty() ? address : fetch.redirects.back().address;
}

// The one verdict of a row. The list runs worst first, and a row gets the
// first that applies (partner_verdict.h says when each does).
enum class Verdict {
  Failed,         // no page: the fetch failed, or the status is not 200
  NoBackLink,     // the page does not hold the domain
  TextOnly,       // the page holds the domain in its text alone: no anchor, no script
  ScriptOnly,     // the page holds the domain, but no anchor to it: a link written by script
  Nofollow,       // links back, but nofollow, sponsored or ugc, or robots.txt keeps spiders off the page
  LinkFarm,       // links back, but gives out more links than the farm limit
  StaleSnapshot,  // Baidu's latest snapshot is older than the stale limit
  SearchRefused,  // a search engine answered with a verification page or failed
  Ok,
};
inline constexpr Verdict kVerdicts[] = {Verdict::Failed,        Verdict::NoBackLink,    Verdict::TextOnly,
                                        Verdict::ScriptOnly,    Verdict::Nofollow,      Verdict::LinkFarm,
                                        Verdict::StaleSnapshot, Verdict::SearchRefused, Verdict::Ok};

// Where the page holds the domain when no anchor links to it.
enum class Mention {
  None,    // an anchor links back, or the page does not hold the domain
  Script,  // in a script element: a link written by script
  Text,    // elsewhere: the page's text, a comment or an attribute
};

// Why a partner failed, in a few words.
enum class FailureCause { Refused, TimeOut, Reset, Dns, Tls, HttpStatus, Undecodable, Oversize, Other };

// Why a site's home page gave no page, so that no partner could be read.
enum class HomePageFault {
  NoAnswer,      // the request failed: DNS, refused, time-out, reset, TLS, ...
  HttpStatus,    // an answer with a status outside 200 to 299
  Empty,         // an answer whose body is empty or only white space
  Undecodable,   // an answer whose body no decoder could read
  RedirectLoop,  // more redirects than a fetch follows
};

struct HomePageFailure {
  HomePageFault fault = HomePageFault::NoAnswer;
  std::optional<int> httpStatus;             // the answer's status, when one came
  std::optional<FailureCause> requestCause;  // for NoAnswer
  // The request's or the decoder's own words, for whoever debugs; empty
  // when the status or the empty body says it all.
  std::string detail;
};

struct PartnerResult {
  PartnerLink link;
  // Set by judgePartner once the checks are done.
  Verdict verdict = Verdict::Ok;
  std::optional<FailureCause> cause;  // for a failed partner
  bool retried = false;               // the fetch failed at first and was made again
  PageFetch fetch;
  // wl's verdict on the page text (on "错误" after a failed fetch); nullopt
  // when wl itself would fail (a page that cannot be decoded, a domain
  // that is not a valid pattern).
  std::optional<bool> backLink;
  // Whether an anchor to the domain stands in the markup outside comments
  // and scripts; false when the page only mentions the domain.
  bool backLinkAnchor = false;
  // The text of the first anchor that links back (white space runs as one
  // space; empty for an image link); nullopt without one.
  std::optional<std::string> backLinkText;
  // Where the page holds the domain without an anchor to it.
  Mention mention = Mention::None;
  // "nofollow", "sponsored", "ugc" (or several), "meta robots", or
  // "X-Robots-Tag" (the answer's header).
  std::optional<std::string> nofollow;
  // The crawlers among Baiduspider and Googlebot that the partner's
  // robots.txt forbids the page to.
  std::vector<std::string> robotsForbids;
  std::optional<std::size_t> outboundLinks;  // nullopt without a page
  // The answers of the metric methods for the partner's host; nullopt when
  // the call raised an error (then it is in failures).
  std::optional<std::string> baidu, kz, guge, pr;
  std::vector<CallFailure> failures;
  // Against the ledger, when the audit was given one.
  PartnerLedger ledger;
};

// The limits by which verdicts are given.
struct VerdictRules {
  // More outbound links than this make a link farm.
  std::size_t farmLimit = 100;
  // A snapshot older than this many days, against the audit's date, is stale.
  int staleDays = 7;
};

struct AuditResult {
  std::string domain;
  // When the audit began; the reports show it, and snapshot ages count from it.
  std::chrono::system_clock::time_point startedAt;
  VerdictRules rules;
  unsigned jobs = 0;
  // getLinks' count of accepted links (-1 when the page held no link) and
  // its group counter.
  int linkCount = 0;
  int groupCounter = 1;
  std::vector<PartnerLink> ignored;     // partners left out by request
  std::size_t partnerCount = 0;         // partners to check: accepted minus ignored
  std::vector<PartnerResult> partners;  // those checked, in page order
  std::vector<PartnerLink> notReached;  // those a stop left unchecked
  bool interrupted = false;
  // Set when the home page gave no page; then no partner is checked.
  std::optional<HomePageFailure> homePageFailure;
  // The ledger compared with the home page's partners; nullopt without one.
  std::optional<LedgerReview> ledger;
  std::chrono::milliseconds elapsed{0};
};

struct AuditSummary {
  std::size_t partners = 0;  // to check
  std::size_t checked = 0;
  // Partners whose link back is a followed anchor on a page that answered
  // and that robots.txt leaves to the crawlers: those whose verdict is link
  // farm, stale snapshot, search refused or ok.
  std::size_t linkingBack = 0;
  // Checked partners per verdict, indexed by the verdict's place in kVerdicts.
  std::size_t byVerdict[std::size(kVerdicts)] = {};

  std::size_t count(Verdict verdict) const { return byVerdict[static_cast<std::size_t>(verdict)]; }
};

AuditSummary summarize(const AuditResult& result);

}  // namespace tevrak::audit
