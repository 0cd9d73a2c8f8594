// AuditOptions: what an audit was asked for, as plain values, with the
// names of the options the user gave. The settings file fills in what the
// user left out (mergeAuditConfig); sessionRequestOf then makes the
// session's request of them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_request.h"
#include "report/report_language.h"
#include "session/audit_config.h"
#include "session/audit_session.h"

namespace tevrak::session {

struct AuditOptions {
  // Jobs, service jobs, retries, user agent, http-only, the farm limit and
  // the ignored hosts; the domain and the page cap are set by
  // sessionRequestOf.
  audit::AuditRequest request;
  unsigned maxPageMiB = audit::kDefaultMaxPageBytes >> 20;
  std::size_t memoryMiB = 0;  // 0: no bound on the pages' memory
  unsigned paceMilliseconds = 0;
  double timeoutSeconds = 0;  // 0: the methods' own time-outs
  std::string order = "verdict";
  std::vector<std::string> failOn;  // empty: every verdict but ok (and every ledger finding)
  std::string ledgerFile;           // the exchange ledger; empty: none
  // The settings file's language, where the user chose none.
  std::optional<report::ReportLanguage> language;
  TaskPlace place;
  // The long options given, with their dashes ("--jobs"): the settings file
  // does not override them.
  std::set<std::string, std::less<>> given;

  bool onCommandLine(std::string_view name) const { return given.contains(name); }
};

// The settings file of configFile when it is not empty, else the default
// one when it exists; nullopt for none.
std::optional<std::filesystem::path> chosenConfigFile(const std::string& configFile);

// The settings of config where the user gave none; the ignore lists of
// both count.
void mergeAuditConfig(const AuditConfig& config, AuditOptions& options);

// The request for the domains (at least one). The page cap is --max-page's,
// or the component's own where TEVRAK_MAX_BODY is set and --max-page is not
// given; with a memory bound, fewer pages are fetched at once, which a line
// of notes says. Throws AutomationError (invalid argument) for a --fail-on
// name that is neither a verdict nor a change.
SessionRequest sessionRequestOf(const AuditOptions& options, std::vector<std::string> domains,
                                std::vector<std::string>& notes);

}  // namespace tevrak::session
