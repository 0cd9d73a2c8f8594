/*
 * Words the comparison of an audit's partners with the ledger of agreements: labels, table cells,
 * advice and the lines of a text report. ledgerLines brings them together, going through the
 * unreadable rows, the dropped agreements and then each partner's findings. Dropped agreements
 * have no partner result, so they are kept in a list of their own and are counted and worded apart
 * from the rest. An audit without a ledger gives no lines and a count of zero.
 */
#include "report/ledger_cells.h"

#include <charconv>

#include "report/anchor_text.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::Agreement;
using audit::LedgerFinding;
using audit::PartnerResult;

namespace {

// Reads a ten-character date such as "2024-06-01" and gives nullopt for anything that is not a
// real calendar day.
std::optional<std::chrono::sys_days> dayOf(const std::string& date) {
  int parts[3] = {0, 0, 0};
  if (date.size() != 10) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    // The year starts at 0 with four characters, the month at 5 and the day at 8 with two each.
    const char* start = date.data() + (i == 0 ? 0 : i == 1 ? 5 : 8);
    const char* end = start + (i == 0 ? 4 : 2);
    const auto [stop, error] = std::from_chars(start, end, parts[i]);
    // The number must fill its whole field: a day written "1x" stops early and is refused.
    if (error != std::errc() || stop != end) return std::nullopt;
  }
  const std::chrono::year_month_day day{std::chrono::year(parts[0]), std::chrono::month(static_cast<unsigned>(parts[1])),
                                        std::chrono::day(static_cast<unsigned>(parts[2]))};
  // Needed before the conversion, because sys_days would carry an excess day over: 2024-02-30
  // would become 1 March.
  if (!day.ok()) return std::nullopt;
  return std::chrono::sys_days(day);
}

// "; contact: QQ 10001", or nothing without a contact.
std::string contactPart(const Agreement* agreement) {
  // Callers may pass null, so the advice can append this part without testing for an agreement
  // first.
  if (!agreement || agreement->contact.empty()) return {};
  return tr("; ") + fill(tr("contact: %1"), {agreement->contact});
}

}  // namespace

std::string ledgerFindingLabel(LedgerFinding finding) {
  switch (finding) {
    case LedgerFinding::WeDropped:
      return trIn("ledger", "we dropped");
    case LedgerFinding::AnchorChanged:
      return trIn("ledger", "anchor changed");
    case LedgerFinding::NotOnAgreedPage:
      return trIn("ledger", "off agreed page");
    case LedgerFinding::NotInLedger:
      break;
  }
  return trIn("ledger", "not in ledger");
}

std::string ledgerFindingMeaning(LedgerFinding finding) {
  switch (finding) {
    case LedgerFinding::WeDropped:
      return tr("a partner of the ledger is missing from our home page");
    case LedgerFinding::AnchorChanged:
      return tr("their link to us has another text than agreed");
    case LedgerFinding::NotOnAgreedPage:
      return tr("their link to us sits on another page than agreed");
    case LedgerFinding::NotInLedger:
      break;
  }
  return tr("on our home page, but in no agreement of the ledger");
}

// "as agreed" needs both an agreement and no findings. A partner with neither gets an empty cell,
// so the two cases stay apart.
std::string ledgerCell(const PartnerResult& partner) {
  std::string cell;
  for (LedgerFinding finding : partner.ledger.findings) {
    if (!cell.empty()) cell += tr(", ");
    cell += ledgerFindingLabel(finding);
  }
  if (cell.empty() && partner.ledger.agreement) return trIn("ledger", "as agreed");
  return cell;
}

std::string foundAnchorCell(const PartnerResult& partner) {
  if (!partner.backLinkText) return "-";
  const std::string text = decodedText(*partner.backLinkText);
  // The search goes byte by byte over the space and the two UTF-8 bytes of the no-break space.
  // Text made only of these, or empty text, finds nothing else and is shown as an image link.
  return text.find_first_not_of(" \xC2\xA0") == std::string::npos ? tr("(image)") : text;
}

std::string agreedAnchorCell(const Agreement& agreement) {
  return agreement.theirAnchor.empty() ? "-" : agreement.theirAnchor;
}

// No agreed date and an unreadable one both give nullopt, which agreementAgeCell shows as "-".
std::optional<int> agreementAgeDays(const Agreement& agreement, std::chrono::sys_days auditDay) {
  if (!agreement.agreedOn) return std::nullopt;
  const auto day = dayOf(*agreement.agreedOn);
  if (!day) return std::nullopt;
  const auto days = (auditDay - *day).count();
  // A date after the audit counts as age 0. Agreed on 2024-06-01, an audit on 2024-06-11 gives 10
  // and one on 2024-05-30 gives 0 instead of -2.
  return days < 0 ? 0 : static_cast<int>(days);
}

std::string agreementAgeCell(const Agreement& agreement, std::chrono::sys_days auditDay) {
  const auto days = agreementAgeDays(agreement, auditDay);
  return days ? fill(tr("%1 d"), {std::to_string(*days)}) : "-";
}

// agreement and partner may be null, and each use has a fallback: ledgerLines passes no partner
// for a dropped agreement, and a partner outside the ledger has no agreement.
std::string ledgerAdvice(LedgerFinding finding, const Agreement* agreement, const PartnerResult* partner,
                         const std::string& host) {
  switch (finding) {
    case LedgerFinding::WeDropped: {
      // Without an agreed text of ours, the host serves as the link text to put back.
      const std::string text = agreement && !agreement->ourAnchor.empty() ? agreement->ourAnchor : host;
      return fill(tr("put %1 back on our home page as \"%2\", or tell them the exchange ends"), {host, text}) +
             contactPart(agreement);
    }
    case LedgerFinding::AnchorChanged:
      return fill(tr("ask %1 to restore the agreed text \"%2\" (it reads \"%3\")"),
                  {host, agreement ? agreement->theirAnchor : "", partner ? foundAnchorCell(*partner) : "-"}) +
             contactPart(agreement);
    case LedgerFinding::NotOnAgreedPage:
      return fill(tr("ask %1 to put the link back on %2, as agreed"), {host, agreement ? agreement->page : "/"}) +
             contactPart(agreement);
    case LedgerFinding::NotInLedger:
      break;
  }
  return fill(tr("add %1 to the ledger, or take its link off our home page"), {host});
}

std::string ledgerRowErrorText(const audit::LedgerRowError& error) {
  std::string reason = tr(error.message);
  // Runs from the last value to the first, so that "%1" does not eat the front of "%12". The
  // decrement inside the test lets the unsigned index end at 0 without wrapping.
  for (std::size_t i = error.values.size(); i-- > 0;) {
    const std::string mark = "%" + std::to_string(i + 1);
    // The search goes on behind the inserted value. A value that contains its own mark, such as
    // "%1" for the first, would otherwise be replaced forever.
    for (std::size_t at = reason.find(mark); at != std::string::npos; at = reason.find(mark, at + error.values[i].size())) {
      reason.replace(at, mark.size(), error.values[i]);
    }
  }
  return fill(tr("line %1 skipped: %2"), {std::to_string(error.line), reason});
}

std::size_t ledgerFindingCount(const audit::AuditResult& audit, LedgerFinding finding) {
  if (!audit.ledger) return 0;
  // Dropped agreements appear in no partner's findings, so the loop below would count none of
  // them.
  if (finding == LedgerFinding::WeDropped) return audit.ledger->dropped.size();
  std::size_t count = 0;
  for (const PartnerResult& partner : audit.partners) {
    for (LedgerFinding found : partner.ledger.findings) count += found == finding ? 1 : 0;
  }
  return count;
}

std::vector<std::string> ledgerLines(const audit::AuditResult& audit) {
  std::vector<std::string> lines;
  if (!audit.ledger) return lines;
  const audit::LedgerReview& review = *audit.ledger;
  lines.push_back(fill(trn("%1: %2 agreement", "%1: %2 agreements", review.agreements),
                       {review.source, std::to_string(review.agreements)}));
  for (const audit::LedgerRowError& error : review.rowErrors) {
    lines.push_back(ledgerRowErrorText(error));
  }
  const auto line = [&](LedgerFinding finding, const std::string& advice) {
    lines.push_back(ledgerFindingLabel(finding) + tr(": ") + advice);
  };
  for (const Agreement& agreement : review.dropped) {
    line(LedgerFinding::WeDropped, ledgerAdvice(LedgerFinding::WeDropped, &agreement, nullptr, agreement.site));
  }
  for (const PartnerResult& partner : audit.partners) {
    // Points into the audit's own partner, so nothing is copied; it stays null for a partner
    // without an agreement.
    const Agreement* agreement = partner.ledger.agreement ? &*partner.ledger.agreement : nullptr;
    for (LedgerFinding finding : partner.ledger.findings) {
      line(finding, ledgerAdvice(finding, agreement, &partner, partner.link.host));
    }
  }
  return lines;
}

}  // namespace tevrak::report
