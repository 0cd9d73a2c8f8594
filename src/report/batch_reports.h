// The reports of a run over many sites: the index page beside the sites'
// own HTML reports (`tevrak audit --batch FILE --html DIR`), the batch
// summary under the tables, and the JSON document with a list of sites.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit_result.h"
#include "automation/automation_error.h"
#include "history/audit_changes.h"

namespace tevrak::report {

struct BatchSite {
  const audit::AuditResult* audit = nullptr;
  // Why the site has no rows: getLinks failed, or the home page could not
  // be fetched; nullopt when it was audited.
  std::optional<std::string> failure;
  const history::AuditChanges* changes = nullptr;
  std::string reportFile;  // the site's HTML report beside the index; empty for none
};

// index.html: one line per site with its counts and a link to its report.
std::string batchIndexHtml(const std::vector<BatchSite>& sites);

// "3 sites, 54 partners, 12 need attention" and a line per site, for the end
// of the tables on a terminal.
std::string batchSummaryText(const std::vector<BatchSite>& sites);

// {"sites": [each site's audit document, or {"domain", "error"}],
//  "summary": {"sites", "failedSites", "partners", "needingAttention"}}
nlohmann::json batchToJson(const std::vector<BatchSite>& sites);

// The name of a site's report in the folder: its domain, made safe as a file
// name ("xn--fiq.example.html").
std::string reportFileName(const std::string& domain);

}  // namespace tevrak::report
