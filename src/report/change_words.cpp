/*
 * Words the changes as clauses, a headline, a one-line summary and column labels. The texts are
 * looked up through tr, trn or trIn at the moment of the call, so the language in force then
 * decides. changeSummaryText is put together from changeHeadlineText and changeSentenceText, and
 * changeLabels from changeLabel. Values are filled in after translation, so a translation is free
 * to move %1 and %2.
 */
#include "report/change_words.h"

#include "report/report_dates.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::PartnerLink;

using history::AuditChanges;
using history::ChangeKind;
using history::PartnerChange;

std::string changeSentenceText(const PartnerChange& change) {
  const std::string& host = change.host;
  // There is no default label, so a compiler that warns about unhandled enumerators points here
  // when a kind is added. The return after the switch answers for a value outside the list with
  // the bare host.
  switch (change.kind) {
    case ChangeKind::New:
      return fill(tr("%1 is new on the home page"), {host});
    case ChangeKind::Gone:
      return fill(tr("%1 is gone from the home page"), {host});
    case ChangeKind::Lost:
      return fill(tr("%1 lost the link back"), {host});
    case ChangeKind::Regained:
      return fill(tr("%1 links back again"), {host});
    case ChangeKind::Nofollow:
      // The new state goes in as stored, without tr: an after of "sponsored" gives "a.example
      // turned sponsored".
      return fill(tr("%1 turned %2"), {host, change.after});
    case ChangeKind::Followed:
      return fill(tr("%1 is followed again"), {host});
    case ChangeKind::Failed:
      return fill(tr("%1 newly failed"), {host});
    case ChangeKind::Recovered:
      return fill(tr("%1 answers again"), {host});
    case ChangeKind::Outbound:
      // before and after are ready-made strings, so the counts appear exactly as the change holds
      // them, without digit grouping.
      return fill(tr("%1's outbound links jumped from %2 to %3"), {host, change.before, change.after});
    case ChangeKind::Baidu:
      return fill(tr("%1's Baidu count went from %2 to %3"), {host, change.before, change.after});
    case ChangeKind::Google:
      return fill(tr("%1's Google count went from %2 to %3"), {host, change.before, change.after});
    case ChangeKind::Stale:
      // Shows after alone, the snapshot's date as stored; before is not part of this clause.
      return fill(tr("%1's Baidu snapshot is older than seven days (%2)"), {host, change.after});
    case ChangeKind::WeDropped:
      return fill(tr("%1 of the ledger is no longer on our home page"), {host});
    case ChangeKind::AnchorChanged:
      return fill(tr("%1's link back no longer has the agreed text"), {host});
    case ChangeKind::NotOnAgreedPage:
      return fill(tr("%1's link back left the agreed page"), {host});
    case ChangeKind::NotInLedger:
      return fill(tr("%1 is no longer in the ledger"), {host});
  }
  return host;
}

std::string changeHeadlineText(const AuditChanges& changes, const std::string& domain) {
  // Has to come first: without an earlier audit there is no start date to read below.
  if (!changes.since) return fill(tr("the first audit of %1 in the history"), {domain});
  const std::string since = dateOf(changes.since->started);
  const std::size_t count = changes.changes.size();
  if (count == 0) return fill(tr("no changes since %1"), {since});
  // The count is used twice, as a number to choose between singular and plural and as text for %1.
  return fill(trn("%1 change since %2", "%1 changes since %2", count), {std::to_string(count), since});
}

std::string changeSummaryText(const AuditChanges& changes, const std::string& domain, std::size_t limit) {
  std::string line = changeHeadlineText(changes, domain);
  const std::size_t count = changes.changes.size();
  // Stops at whichever comes first, the end of the list or the limit. Three changes with a limit
  // of 1 give the headline, ": " and the first clause, then "; and 2 more".
  for (std::size_t index = 0; index < count && index < limit; ++index) {
    line += index == 0 ? tr(": ") : tr("; ");
    line += changeSentenceText(changes.changes[index]);
  }
  if (count > limit) {
    const std::string more = std::to_string(count - limit);
    // With a limit of 0 no clause has been written, so the rest follows the headline's colon and
    // drops the "and": three changes end in ": 3 more".
    line += limit == 0 ? tr(": ") + fill(tr("%1 more"), {more}) : tr("; ") + fill(tr("and %1 more"), {more});
  }
  return line;
}

// In a context of their own: "failed" and "nofollow" name verdicts too.
const char* changeLabel(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::New:
      return trIn("change", "new");
    case ChangeKind::Gone:
      return trIn("change", "gone");
    case ChangeKind::Lost:
      return trIn("change", "lost");
    case ChangeKind::Regained:
      return trIn("change", "regained");
    case ChangeKind::Nofollow:
      return trIn("change", "nofollow");
    case ChangeKind::Followed:
      return trIn("change", "followed");
    case ChangeKind::Failed:
      return trIn("change", "failed");
    case ChangeKind::Recovered:
      return trIn("change", "recovered");
    case ChangeKind::Outbound:
      return trIn("change", "outbound");
    case ChangeKind::Baidu:
      return trIn("change", "baidu");
    case ChangeKind::Google:
      return trIn("change", "google");
    case ChangeKind::Stale:
      return trIn("change", "stale");
    case ChangeKind::WeDropped:
      return trIn("change", "we-dropped");
    case ChangeKind::AnchorChanged:
      return trIn("change", "anchor-changed");
    case ChangeKind::NotOnAgreedPage:
      return trIn("change", "not-on-agreed-page");
    case ChangeKind::NotInLedger:
      return trIn("change", "not-in-ledger");
  }
  // A value outside the list falls back to its untranslated name.
  return history::changeName(kind);
}

std::string changeLabels(const AuditChanges& changes, const PartnerLink& link) {
  std::string cell;
  for (const PartnerChange* change : changes.of(link.host)) {
    // Put before each label but the first, so none trails. The separator is translated too, unlike
    // the one in changeCellOf.
    if (!cell.empty()) cell += tr(", ");
    cell += changeLabel(change->kind);
  }
  return cell;
}

}  // namespace tevrak::report
