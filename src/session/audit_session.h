// runAuditSession: an audit of one site or many as the tevrak command runs
// it, for a person watching: progress on standard error (a bar on a
// terminal, plain lines elsewhere) and Ctrl-C to stop after the calls in
// hand. Then the outputs: the table (or JSON, or CSV) on standard output,
// each site's in turn for many, and, when asked, the HTML report; with
// JSON lines, each partner's row goes out as soon as it is complete.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <optional>
#include <vector>

#include "audit/audit_run.h"
#include "report/audit_cells.h"
#include "history/change_filter.h"
#include "host/web_application.h"
#include "tools/history_options.h"

namespace tevrak::tools {

enum class AuditFormat { Table, Json, Csv, JsonLines };

struct AuditOutputs {
  AuditFormat format = AuditFormat::Table;
  // The report's file, or for a batch the folder of the sites' reports and
  // their index.html.
  std::optional<std::filesystem::path> htmlFile;
  // Reports of many sites (a site column, a list of sites, a folder of
  // pages), even when the list holds one site.
  bool batch = false;
  report::RowOrder order = report::RowOrder::Verdict;
  // The table: whole cells on one line each (--wide), else fitted to
  // width, else to the terminal's width (whole cells into a pipe).
  bool wide = false;
  std::optional<std::size_t> width;
  // The verdicts that make the exit status kExitAttention.
  std::vector<audit::Verdict> failOn = defaultFailOn();
  // The changes since the last audit that do the same.
  history::ChangeFilter failOnChanges;
  HistoryOptions history;
  std::string notifyUrl;  // where to POST the changes, when there are any; empty for nowhere

  static std::vector<audit::Verdict> defaultFailOn();
};

// Where the call tasks run: this machine's worker pages unless a Redis
// address is given, then the workers that take tasks from it.
struct TaskPlace {
  std::string redisUrl;  // empty for this machine
  std::chrono::seconds redisWait{60};
  bool pacePerWorker = false;
};

// Returns the exit code: kExitSuccess when no partner got a verdict of
// failOn and no change of failOnChanges was found, kExitAttention when one
// was; kExitAutomationError when getLinks fails or a home page cannot be
// fetched (for any site of many); kExitUsage when the component cannot be
// created, an HTML file cannot be written or the history cannot be opened
// or written; kExitInterrupted after Ctrl-C (what was done is printed all
// the same). The first that applies in the order interrupted, usage,
// automation error, attention. When Redis stays away longer than the wait
// mid-run, the partners done are printed, the rest listed as not checked,
// nothing is recorded, and the exit code is kExitAutomationError.
int runAuditSession(const std::vector<std::string>& domains, const audit::AuditRequest& request,
                    const AuditOutputs& outputs, const TaskPlace& place = {});

}  // namespace tevrak::tools
