/*
 * Writes CSV from an audit's partners, alone or joined to a ledger. Every row passes through line,
 * which sends each value through cell, so escaping and quoting happen in one place. The join
 * matches agreements to partners by keys made with the site rule: it walks the ledger first and
 * notes each key, then walks the partners for keys not noted. The template needs no ledger and no
 * rule.
 */
#include "ledger/ledger_export.h"

#include <fstream>
#include <set>
#include <unordered_map>
#include <vector>

#include "automation/automation_error.h"
#include "automation/visible_text.h"
#include "ledger/ledger_review.h"
#include "report/anchor_text.h"
#include "report/report_dates.h"

namespace tevrak::ledger {

namespace {

using audit::Agreement;
using history::AuditRecord;
using history::Coverage;
using history::PartnerRecord;

// Spreadsheets take the mark as a sign of UTF-8; without it Chinese text may be read in a local
// code page.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
// Each name is one that columnNamed knows, and the rows built below must keep this order.
const std::vector<std::string> kLedgerHeader{"site", "their anchor", "our anchor", "page", "date", "contact", "note"};

// A cell a spreadsheet reads as written: controls as visible escapes (line
// breaks kept, in quotes), never run as a formula.
std::string cell(const std::string& text) {
  std::string safe = automation::visibleText(text, automation::Whitespace::Keep);
  // The apostrophe goes in before quoting, so it ends up inside the quotes: =A1,B2 is written as
  // "'=A1,B2". Harmless text is marked as well, so -5 becomes '-5.
  if (!safe.empty() && std::string_view("=+-@\t\r").find(safe.front()) != std::string_view::npos) safe.insert(0, "'");
  if (safe.find_first_of(",\"\r\n") == std::string::npos) return safe;
  std::string quoted = "\"";
  for (char c : safe) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string line(const std::vector<std::string>& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : ",") + cell(cells[i]);
  return text + "\r\n";
}

// The last redirect is where the request ended up, so that address, not the one linked to, is
// compared with the agreed page.
std::string checkedAddressOf(const PartnerRecord& partner) {
  return partner.redirects.empty() ? partner.address : partner.redirects.back().address;
}

std::string findingNames(const std::vector<audit::LedgerFinding>& findings) {
  if (findings.empty()) return "as-agreed";
  std::string names;
  for (audit::LedgerFinding finding : findings)
    names += (names.empty() ? "" : " ") + std::string(ledgerFindingName(finding));
  return names;
}

std::string foundText(const PartnerRecord& partner) {
  return partner.backLinkText && partner.backLinkAnchor ? report::decodedText(*partner.backLinkText) : "";
}

}  // namespace

std::string ledgerTemplateCsv(const AuditRecord& audit) {
  std::string csv = kByteOrderMark + line(kLedgerHeader);
  std::set<std::string> written;
  for (const PartnerRecord& partner : audit.partners) {
    // Hosts are compared as written, without the site rule, and the first partner of a host
    // supplies its row.
    if (!written.insert(partner.host).second) continue;
    csv += line({partner.host, foundText(partner), report::decodedText(partner.anchorText), "", "", "", ""});
  }
  return csv;
}

std::string ledgerWithFindingsCsv(const Ledger& ledger, const AuditRecord& audit, const SiteRule& siteRule) {
  std::vector<std::string> header = kLedgerHeader;
  for (const char* more : {"findings", "found anchor", "verdict", "audited"}) header.emplace_back(more);
  std::string csv = kByteOrderMark + line(header);
  std::unordered_map<std::string, const PartnerRecord*> byKey;
  // emplace keeps the first partner of a key and ignores later ones. The pointers lead into
  // audit.partners, which must stay unchanged while the map is used.
  for (const PartnerRecord& partner : audit.partners) byKey.emplace(partnerKey(partner.host, siteRule), &partner);
  const std::string audited = report::dateOf(audit.started);
  std::set<std::string> agreed;
  for (const Agreement& agreement : ledger.agreements) {
    agreed.insert(agreementKey(agreement));
    std::vector<std::string> row{agreement.site, agreement.theirAnchor,           agreement.ourAnchor,
                                 agreement.page, agreement.agreedOn.value_or(""), agreement.contact,
                                 agreement.note};
    const auto found = byKey.find(agreementKey(agreement));
    if (found == byKey.end()) {
      // Four values fill the four added columns, so the row stays as wide as the header.
      for (std::string more :
           {std::string(ledgerFindingName(audit::LedgerFinding::WeDropped)), std::string(), std::string(), audited}) {
        row.push_back(std::move(more));
      }
    } else {
      const PartnerRecord& partner = *found->second;
      const bool checked = partner.coverage == Coverage::Checked;
      const auto findings =
          checked ? agreementFindings(agreement, partner.backLinkAnchor ? partner.backLinkText : std::nullopt,
                                      checkedAddressOf(partner))
                  : std::vector<audit::LedgerFinding>{};
      row.push_back(findingNames(findings));
      row.push_back(foundText(partner));
      row.push_back(checked ? partner.verdict : std::string());
      row.push_back(audited);
    }
    csv += line(row);
  }
  std::set<std::string> written;
  for (const PartnerRecord& partner : audit.partners) {
    const std::string key = partnerKey(partner.host, siteRule);
    // A key enters written only if no agreement has it, and only its first partner gets a row.
    if (agreed.contains(key) || !written.insert(key).second) continue;
    // Eleven cells, seven for the ledger's columns and four for the findings. Their anchor stays
    // empty because nothing was agreed; the text found goes under "found anchor".
    csv += line({partner.host, "", report::decodedText(partner.anchorText), "", "", "", "",
                 ledgerFindingName(audit::LedgerFinding::NotInLedger), foundText(partner), partner.verdict, audited});
  }
  return csv;
}

void writeLedgerTemplate(const std::filesystem::path& file, const AuditRecord& audit) {
  // Binary mode keeps the CRLF that line writes; text mode on Windows would add a second CR.
  std::ofstream out(file, std::ios::binary);
  out << ledgerTemplateCsv(audit);
  // Output is buffered, so a full disk may show only at the flush. A file that did not open is
  // caught here too, since the stream is already in a failed state.
  if (!out.flush()) throw automation::AutomationError::invalidArgument("cannot write " + file.string());
}

}  // namespace tevrak::ledger
