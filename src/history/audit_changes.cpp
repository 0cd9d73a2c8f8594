/*
 * Compares two audits of one site partner by partner and lists the differences as PartnerChange
 * entries, keeping partners that failed both times in a list of their own. computeChanges drives
 * the work: it indexes both records by host, walks the newer one in its own order and hands each
 * pair that both audits checked to comparePartner and, when both had a ledger, to compareLedger.
 * Partners missing from the newer audit follow, then newly dropped ledger sites. The small helpers
 * read metric answers, which are stored as text, and give nullopt for text that is no count or
 * date.
 */
#include "history/audit_changes.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace tevrak::history {

const char* changeName(ChangeKind kind);

namespace {

struct KindName {
  ChangeKind kind;
  const char* name;
};

// changeName and changeKindNamed both search this table, so a new kind needs a row here. Without
// one it would print as "new" and no name would lead back to it.
constexpr KindName kKindNames[] = {
    {ChangeKind::New, "new"},           {ChangeKind::Gone, "gone"},           {ChangeKind::Lost, "lost"},
    {ChangeKind::Regained, "regained"}, {ChangeKind::Nofollow, "nofollow"},   {ChangeKind::Followed, "followed"},
    {ChangeKind::Failed, "failed"},     {ChangeKind::Recovered, "recovered"}, {ChangeKind::Outbound, "outbound"},
    {ChangeKind::Baidu, "baidu"},       {ChangeKind::Google, "google"},       {ChangeKind::Stale, "stale"},
    {ChangeKind::WeDropped, "we-dropped"}, {ChangeKind::AnchorChanged, "anchor-changed"},
    {ChangeKind::NotOnAgreedPage, "not-on-agreed-page"}, {ChangeKind::NotInLedger, "not-in-ledger"},
};

bool holds(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The ledger's findings on a partner that both audits checked, each when
// the earlier audit had no such finding.
void compareLedger(const PartnerRecord& before, const PartnerRecord& after, std::vector<PartnerChange>& changes) {
  for (ChangeKind kind : {ChangeKind::AnchorChanged, ChangeKind::NotOnAgreedPage, ChangeKind::NotInLedger}) {
    // Records store a ledger finding as the same text that changeName gives, so renaming one of
    // these three in kKindNames would stop it from matching.
    const char* name = changeName(kind);
    if (holds(after.ledgerFindings, name) && !holds(before.ledgerFindings, name)) {
      changes.push_back({kind, after.host, after.position, {}, {}, std::nullopt});
    }
  }
}

// An index count as the metric methods give it: digits only ("0" when
// the engine found nothing). "E", "M" and refusals are no count.
std::optional<std::int64_t> countOf(const std::optional<std::string>& answer) {
  // With at most 18 characters the value stays below 10^18, so changedByMoreThanHalf can double
  // the difference of two counts within 64 bits.
  if (!answer || answer->empty() || answer->size() > 18) return std::nullopt;
  std::int64_t count = 0;
  const char* end = answer->data() + answer->size();
  const auto [stop, error] = std::from_chars(answer->data(), end, count);
  // from_chars takes a leading minus and stops at the first character that is no digit, so "12
  // pages" is refused by stop and "-5" by its sign.
  if (error != std::errc() || stop != end || count < 0) return std::nullopt;
  return count;
}

// "Changed by more than half" of the earlier count; from none to some counts.
bool changedByMoreThanHalf(std::int64_t before, std::int64_t after) {
  const std::int64_t difference = after > before ? after - before : before - after;
  // Doubling the difference avoids rounding half of an odd count. 1000 to 499 gives 1002 > 1000, a
  // change; 1000 to 500 gives 1000 > 1000, none. From 0, a single page is enough.
  return difference * 2 > before && difference > 0;
}

// kz's date ("2024-6-2") as days since 1970-01-01; nullopt for "E", "M"
// and Baidu's "nothing" date 1970-01-01.
std::optional<std::int64_t> snapshotDay(const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  int parts[3] = {0, 0, 0};
  const char* at = answer->data();
  const char* end = at + answer->size();
  for (int index = 0; index < 3; ++index) {
    const auto [stop, error] = std::from_chars(at, end, parts[index]);
    if (error != std::errc() || stop == at) return std::nullopt;
    at = stop;
    if (index < 2) {
      if (at == end || *at != '-') return std::nullopt;
      // Steps over the dash, or from_chars would read "-12" as minus twelve.
      ++at;
    }
  }
  if (at != end) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(parts[0]),
                                         std::chrono::month(static_cast<unsigned>(parts[1])),
                                         std::chrono::day(static_cast<unsigned>(parts[2]))};
  // Refuses numbers that form no calendar date, such as 2026-13-40 or 2026-2-30.
  if (!date.ok()) return std::nullopt;
  const std::int64_t day = std::chrono::sys_days(date).time_since_epoch().count();
  if (day == 0) return std::nullopt;
  return day;
}

bool isStale(const PartnerRecord& partner, Milliseconds auditStart) {
  const auto day = snapshotDay(partner.kz);
  // Whole UTC days, so the hour of the audit doesn't matter: on day 20805 a snapshot of day 20797
  // is stale (8 > 7), one of day 20798 is not. A date that can't be read is never stale.
  const std::int64_t auditDay = auditStart / (24 * 60 * 60 * 1000);
  return day && auditDay - *day > kStaleSnapshotDays;
}

bool reachable(const PartnerRecord& partner) { return partner.coverage == Coverage::Checked && !partner.failed(); }
bool followedBack(const PartnerRecord& partner) {
  // nofollow is optional and holds the rel mark; only its presence is tested, so every mark counts
  // alike.
  return reachable(partner) && partner.linksBack() && !partner.nofollow;
}
bool nofollowBack(const PartnerRecord& partner) {
  return reachable(partner) && partner.linksBack() && partner.nofollow;
}

std::string textOf(const std::optional<std::int64_t>& number) { return number ? std::to_string(*number) : ""; }

// The changes of one partner that both audits checked.
void comparePartner(const PartnerRecord& before, Milliseconds beforeStart, const PartnerRecord& after,
                    Milliseconds afterStart, std::vector<PartnerChange>& changes) {
  auto add = [&](ChangeKind kind, std::string was = {}, std::string now = {}) {
    changes.push_back({kind, after.host, after.position, std::move(was), std::move(now), std::nullopt});
  };
  if (!before.failed() && after.failed()) {
    add(ChangeKind::Failed, before.verdict, after.verdict);
    // back() is the Failed entry that add has just appended, so nothing may be appended between
    // these two lines.
    changes.back().failingSince = after.failingSince;
  }
  if (before.failed() && !after.failed()) add(ChangeKind::Recovered, before.verdict, after.verdict);
  // The rest needs a page on both sides: a failure is not a lost link.
  if (!reachable(before) || !reachable(after)) return;
  if (before.linksBack() && !after.linksBack()) add(ChangeKind::Lost);
  if (!before.linksBack() && after.linksBack()) add(ChangeKind::Regained);
  // Both helpers need the link back to exist, so a nofollow link that disappears is reported as
  // Lost alone. nofollowBack also guarantees the mark that is dereferenced here.
  if (followedBack(before) && nofollowBack(after)) add(ChangeKind::Nofollow, "follow", *after.nofollow);
  if (nofollowBack(before) && followedBack(after)) add(ChangeKind::Followed, *before.nofollow, "follow");
  // Both limits must be passed: 40 to 120 is reported (120 > 80 and > 100), 60 to 120 is exactly
  // double and is not, and 40 to 99 stays below the floor.
  if (before.outboundLinks && after.outboundLinks && *after.outboundLinks > 2 * *before.outboundLinks &&
      *after.outboundLinks > 100) {
    add(ChangeKind::Outbound, textOf(before.outboundLinks), textOf(after.outboundLinks));
  }
  const auto baiduBefore = countOf(before.baidu), baiduAfter = countOf(after.baidu);
  if (baiduBefore && baiduAfter && changedByMoreThanHalf(*baiduBefore, *baiduAfter)) {
    add(ChangeKind::Baidu, *before.baidu, *after.baidu);
  }
  const auto googleBefore = countOf(before.guge), googleAfter = countOf(after.guge);
  if (googleBefore && googleAfter && changedByMoreThanHalf(*googleBefore, *googleAfter)) {
    add(ChangeKind::Google, *before.guge, *after.guge);
  }
  // Only the step into staleness is a change. An earlier answer that was absent or no date counts
  // as not stale, hence value_or; after.kz surely has a value, since isStale read a date from it.
  if (!isStale(before, beforeStart) && isStale(after, afterStart)) {
    add(ChangeKind::Stale, before.kz.value_or(""), *after.kz);
  }
}

}  // namespace

const char* changeName(ChangeKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "new";
}

std::optional<ChangeKind> changeKindNamed(const std::string& name) {
  for (const KindName& entry : kKindNames) {
    if (name == entry.name) return entry.kind;
  }
  return std::nullopt;
}

// Knows only partners that failed in both audits. For one that began to fail in between, the time
// is in its Failed entry.
std::optional<Milliseconds> AuditChanges::failingSinceOf(const std::string& host) const {
  for (const auto& [failing, failingSince] : stillFailing) {
    if (failing == host) return failingSince;
  }
  return std::nullopt;
}

// The pointers lead into changes and become invalid when that vector is modified or destroyed.
std::vector<const PartnerChange*> AuditChanges::of(const std::string& host) const {
  std::vector<const PartnerChange*> found;
  for (const PartnerChange& change : changes) {
    if (change.host == host) found.push_back(&change);
  }
  return found;
}

AuditChanges computeChanges(const AuditRecord* before, const AuditRecord& after) {
  AuditChanges result;
  if (!before) return result;
  result.since = AuditReference{before->id, before->started};
  const PartnerIndex earlierPartners(*before);
  const PartnerIndex laterPartners(after);
  for (const PartnerRecord& partner : after.partners) {
    const PartnerRecord* earlier = earlierPartners.find(partner.host);
    if (!earlier) {
      result.changes.push_back({ChangeKind::New, partner.host, partner.position, {}, {}, std::nullopt});
    } else if (earlier->coverage == Coverage::Checked && partner.coverage == Coverage::Checked) {
      comparePartner(*earlier, before->started, partner, after.started, result.changes);
      // Without a ledger in the earlier audit, old findings would look new. This runs even when
      // comparePartner stopped early because of a failure.
      if (before->ledgerDropped && after.ledgerDropped) compareLedger(*earlier, partner, result.changes);
      if (earlier->failed() && partner.failed() && partner.failingSince) {
        result.stillFailing.emplace_back(partner.host, *partner.failingSince);
      }
    }
  }
  for (const PartnerRecord& partner : before->partners) {
    if (!laterPartners.find(partner.host)) {
      result.changes.push_back({ChangeKind::Gone, partner.host, partner.position, {}, {}, std::nullopt});
    }
  }
  // An empty list means a ledger with nothing dropped; an absent one means no ledger. These
  // entries come after the Gone ones and have position 0, as only the site's name is known here.
  if (before->ledgerDropped && after.ledgerDropped) {
    for (const std::string& site : *after.ledgerDropped) {
      if (!holds(*before->ledgerDropped, site.c_str())) {
        result.changes.push_back({ChangeKind::WeDropped, site, 0, {}, {}, std::nullopt});
      }
    }
  }
  return result;
}

}  // namespace tevrak::history
