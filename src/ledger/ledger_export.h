// The ledger as a spreadsheet opens it (CSV, UTF-8 with a byte-order mark,
// CRLF): a first ledger made from an audit's partners for the webmaster to
// fill in, and the webmaster's own ledger written back with an audit's
// findings beside each row.
#pragma once

#include <filesystem>
#include <string>

#include "history/audit_record.h"
#include "ledger/ledger_file.h"

namespace tevrak::ledger {

// One row per partner of the audit's home page (each host once), in its
// order: the site, the text it links back with, our anchor text; the page,
// date, contact and note left empty.
std::string ledgerTemplateCsv(const history::AuditRecord& audit);

// ledgerTemplateCsv(audit) into file, replacing it. Throws AutomationError
// (invalid argument) when it cannot be written.
void writeLedgerTemplate(const std::filesystem::path& file, const history::AuditRecord& audit);

// The ledger's columns as ledger_file.h names them, each row as the ledger
// has it, and beside it what the audit found: the findings by name
// ("as-agreed" for none), the text their link back has, the partner's
// verdict and the audit's date. The home page's partners that no row
// agrees come last, as not-in-ledger. The rows the ledger skipped are
// left out (tevrak ledger check names them).
std::string ledgerWithFindingsCsv(const Ledger& ledger, const history::AuditRecord& audit, const SiteRule& siteRule);

}  // namespace tevrak::ledger
