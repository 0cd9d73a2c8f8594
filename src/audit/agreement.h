// An exchange as the webmaster's ledger records it, and what an audit found
// against it. Plain values: src/ledger reads the ledger and compares it with
// the audit; the reports and the history show them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::audit {

struct Agreement {
  int line = 0;      // the row's first line in the ledger file, from 1
  std::string site;  // the partner's host under the audit's domain rule
  // The agreed text of their link to us, and of ours to them; empty when
  // none was agreed.
  std::string theirAnchor;
  std::string ourAnchor;
  // Where their link to us must sit: a path on their site, "/" (the home
  // page) unless the ledger names another.
  std::string page = "/";
  std::optional<std::string> agreedOn;  // "YYYY-MM-DD"
  std::string contact;
  std::string note;
};

// The findings, in the order the reports list them.
enum class LedgerFinding {
  WeDropped,        // in the ledger, but missing from our home page
  AnchorChanged,    // their link to us has another text than agreed
  NotOnAgreedPage,  // their link to us sits on another page than agreed
  NotInLedger,      // on our home page, but in no agreement
};
inline constexpr LedgerFinding kLedgerFindings[] = {LedgerFinding::WeDropped, LedgerFinding::AnchorChanged,
                                                    LedgerFinding::NotOnAgreedPage, LedgerFinding::NotInLedger};

// "we-dropped", "anchor-changed", "not-on-agreed-page", "not-in-ledger":
// the names of the JSON and CSV fields and of --fail-on.
inline const char* ledgerFindingName(LedgerFinding finding) {
  switch (finding) {
    case LedgerFinding::WeDropped:
      return "we-dropped";
    case LedgerFinding::AnchorChanged:
      return "anchor-changed";
    case LedgerFinding::NotOnAgreedPage:
      return "not-on-agreed-page";
    case LedgerFinding::NotInLedger:
      break;
  }
  return "not-in-ledger";
}

inline std::optional<LedgerFinding> ledgerFindingNamed(std::string_view name) {
  for (LedgerFinding finding : kLedgerFindings) {
    if (name == ledgerFindingName(finding)) return finding;
  }
  return std::nullopt;
}

struct LedgerRowError {
  int line = 0;
  std::string reason;  // in English, for JSON and logs
  // The same as a message of the catalogue with "%1", "%2" for the values,
  // so that a report can word it in its language.
  const char* message = "%1";
  std::vector<std::string> values;
};

// A checked partner against the ledger.
struct PartnerLedger {
  std::optional<Agreement> agreement;
  std::vector<LedgerFinding> findings;
};

// The audit's ledger, once compared.
struct LedgerReview {
  std::string source;                     // the ledger's file name, as given
  std::vector<LedgerRowError> rowErrors;  // rows skipped
  std::size_t agreements = 0;             // rows used
  std::vector<Agreement> dropped;         // agreements whose partner our home page lacks
};

}  // namespace tevrak::audit
