// AuditRequest: how an audit checks the partners of its sites, the same
// for every site of a run (runAudits, audit_run.h): page fetches and
// search queries in flight, the pace between queries, the hosts left out,
// the rules of the verdicts, the retries and the fetches' time-outs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_result.h"
#include "audit/partner_check.h"

namespace tevrak::audit {

// The page fetches wait on the network, not on the processor, so the
// default far exceeds the core count of small machines; the search
// services have bounds of their own (serviceJobs), so more page workers do
// not hammer a search engine.
inline constexpr unsigned kDefaultJobs = 64;
inline constexpr unsigned kMaxJobs = 256;
inline constexpr unsigned kDefaultServiceJobs = 16;
// A partner page larger than this fails as too large, so that jobs pages
// at once stay within memory; the component's own larger limit stays for
// every other caller.
inline constexpr std::uint64_t kDefaultMaxPageBytes = std::uint64_t{16} << 20;

struct AuditRequest {
  std::string domain;
  unsigned jobs = kDefaultJobs;                // page fetches in flight, 1 to kMaxJobs
  unsigned serviceJobs = kDefaultServiceJobs;  // queries in flight to each search service
  // Partners whose host is one of these, or a subdomain of one, are not
  // checked (ASCII case ignored).
  std::vector<std::string> ignoredHosts;
  // The shortest time between two queries to one search service (Baidu
  // for baidu and kz, Google for guge, the PR-code service for pr), over
  // all workers together; zero sends them as fast as the workers go.
  std::chrono::milliseconds pace{0};
  VerdictRules rules;
  RetryPolicy retry;
  // The longest phase time-out of every fetch, the others scaled with it;
  // nullopt for the methods' own.
  std::optional<std::chrono::milliseconds> longestTimeout;
  // The largest page of every fetch, in bytes; nullopt for the
  // component's own limit.
  std::optional<std::uint64_t> maxPageBytes = kDefaultMaxPageBytes;
  // getLinks' list alone, without the home page's https:// links.
  bool httpOnly = false;
};

}  // namespace tevrak::audit
