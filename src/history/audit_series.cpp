#include "history/audit_series.h"

#include <chrono>
#include <map>

#include "audit/partner_verdict.h"
#include "history/history_store.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

namespace tevrak::history {

namespace {

using internal::SqliteStatement;

// The stack of a partner as the history wrote it: its verdict's place, or
// the last stack for one that was not checked (or a verdict this version
// does not know).
std::size_t stackOf(const std::string& coverage, const std::string& verdict) {
  if (coverage != "checked") return kSeriesStacks - 1;
  const auto known = audit::verdictNamed(verdict);
  return known ? static_cast<std::size_t>(*known) : kSeriesStacks - 1;
}

}  // namespace

const char* stackName(std::size_t stack) {
  return stack < std::size(audit::kVerdicts) ? audit::verdictName(audit::kVerdicts[stack]) : "not-checked";
}

std::optional<std::int64_t> countOf(const std::optional<std::string>& answer) {
  if (!answer || answer->empty()) return std::nullopt;
  std::int64_t value = 0;
  bool digits = false;
  for (const char c : *answer) {
    if (c == ',') continue;
    if (c < '0' || c > '9') return std::nullopt;
    // Beyond any count a search engine gives: not a count.
    if (value > 100'000'000'000'000) return std::nullopt;
    value = value * 10 + (c - '0');
    digits = true;
  }
  return digits ? std::optional<std::int64_t>(value) : std::nullopt;
}

PartnerPoint pointOf(std::int64_t auditId, Milliseconds started, const PartnerRecord& partner) {
  PartnerPoint point;
  point.auditId = auditId;
  point.started = started;
  point.checked = partner.coverage == Coverage::Checked;
  if (!point.checked) return point;
  point.failed = partner.failed();
  point.verdict = partner.verdict;
  point.baidu = countOf(partner.baidu);
  point.google = countOf(partner.guge);
  point.outbound = partner.outboundLinks;
  const auto day = audit::localDay(std::chrono::system_clock::time_point(std::chrono::milliseconds(started)));
  if (const auto age = audit::snapshotAgeDays(partner.kz, day)) point.snapshotAgeDays = *age;
  return point;
}

// One statement over the site's last audits and their partners, counted
// by group, so that a long history is read without loading any partner.
SiteSeries HistoryStore::siteSeries(const std::string& domain, std::size_t last) {
  SqliteStatement select(
      *database_,
      "WITH chosen AS (SELECT id, started_ms, interrupted FROM audits WHERE domain = ?1"
      "   ORDER BY started_ms DESC, id DESC LIMIT ?2)"
      " SELECT chosen.id, chosen.started_ms, chosen.interrupted, partners.coverage, partners.verdict,"
      "   count(partners.position),"
      // PartnerRecord::followedLinkBack, counted in SQL.
      "   coalesce(sum(partners.coverage = 'checked' AND partners.back_link = 1"
      "     AND partners.back_link_anchor = 1 AND partners.nofollow IS NULL"
      "     AND partners.verdict NOT IN ('failed', 'nofollow')), 0)"
      " FROM chosen LEFT JOIN partners ON partners.audit_id = chosen.id"
      " GROUP BY chosen.id, partners.coverage, partners.verdict"
      " ORDER BY chosen.started_ms, chosen.id");
  select.bind(1, domain).bind(2, last == 0 ? std::int64_t{-1} : static_cast<std::int64_t>(last));
  SiteSeries series;
  series.domain = domain;
  while (select.step()) {
    const std::int64_t id = select.integer(0);
    if (series.audits.empty() || series.audits.back().auditId != id) {
      SiteMoment moment;
      moment.auditId = id;
      moment.started = select.integer(1);
      moment.interrupted = select.integer(2) != 0;
      series.audits.push_back(moment);
    }
    SiteMoment& moment = series.audits.back();
    const std::int64_t count = select.integer(5);
    if (count == 0) continue;  // an audit without partners
    moment.stacks[stackOf(select.text(3), select.text(4))] += count;
    moment.partners += count;
    moment.followedBack += select.integer(6);
  }
  return series;
}

PartnerSeries HistoryStore::partnerSeries(const std::string& domain, const std::string& host) {
  PartnerSeries series;
  series.domain = domain;
  series.host = host;
  for (const PartnerMoment& moment : timeline(domain, host)) {
    series.points.push_back(pointOf(moment.auditId, moment.started, moment.partner));
  }
  return series;
}

}  // namespace tevrak::history
