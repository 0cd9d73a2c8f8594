/*
 * Settles an audit's options from the command line and the settings file, then makes the session's
 * request of them. The merge has to run before the request is made, because sessionRequestOf
 * copies the options as they stand. Precedence rests on the set of given option names, not on
 * comparing values with defaults.
 */
#include "session/audit_options.h"

#include <algorithm>
#include <cstdlib>

#include "audit/audit_run.h"

namespace tevrak::session {

std::optional<std::filesystem::path> chosenConfigFile(const std::string& configFile) {
  // A file named by the user is returned even if it does not exist, so that reading it reports the
  // mistake; a missing default file just means no settings.
  if (!configFile.empty()) return std::filesystem::path(configFile);
  if (auto fallback = defaultConfigFile(); fallback && std::filesystem::exists(*fallback)) return fallback;
  return std::nullopt;
}

void mergeAuditConfig(const AuditConfig& config, AuditOptions& options) {
  // The name must be spelled as in AuditOptions::given, dashes included, or the file would
  // override the user's choice.
  const auto take = [&](const char* name, const auto& value, auto& target) {
    if (value && !options.onCommandLine(name)) target = *value;
  };
  take("--jobs", config.jobs, options.request.jobs);
  take("--service-jobs", config.serviceJobs, options.request.serviceJobs);
  take("--max-page", config.maxPage, options.maxPageMiB);
  take("--pace", config.pace, options.paceMilliseconds);
  take("--retries", config.retries, options.request.retry.retries);
  take("--timeout", config.timeout, options.timeoutSeconds);
  take("--order", config.order, options.order);
  take("--user-agent", config.userAgent, options.request.retry.userAgent);
  take("--http-only", config.httpOnly, options.request.httpOnly);
  take("--fail-on", config.failOn, options.failOn);
  if (config.ledger && !options.onCommandLine("--ledger")) options.ledgerFile = config.ledger->string();
  if (config.farm && !options.onCommandLine("--farm")) options.request.rules.farmLimit = *config.farm;
  options.request.ignoredHosts.insert(options.request.ignoredHosts.end(), config.ignore.begin(), config.ignore.end());
  if (config.lang && !options.onCommandLine("--lang")) options.language = report::languageNamed(*config.lang);
}

SessionRequest sessionRequestOf(const AuditOptions& options, std::vector<std::string> domains,
                                std::vector<std::string>& notes) {
  SessionRequest request;
  request.settings = options.request;
  request.domains = std::move(domains);
  request.settings.domain = request.domains.front();
  // The cap of every fetch of the audit; a TEVRAK_MAX_BODY set for the
  // component is kept unless --max-page is given.
  request.settings.maxPageBytes = std::uint64_t{std::max(options.maxPageMiB, 1u)} << 20;
  const char* componentCap = std::getenv("TEVRAK_MAX_BODY");
  // Only an option really given counts here: a max-page merged from the settings file still yields
  // to TEVRAK_MAX_BODY.
  if (componentCap && *componentCap && !options.onCommandLine("--max-page")) request.settings.maxPageBytes.reset();
  if (options.memoryMiB > 0) {
    const unsigned fitting = audit::fetchesWithin(options.memoryMiB, options.maxPageMiB);
    // The bound only lowers the number of jobs. If 5 fetches fit, 64 jobs become 5 and a note says
    // so, while 4 jobs stay 4 without a note.
    if (fitting < request.settings.jobs) {
      notes.push_back("audit: " + std::to_string(fitting) + " page fetches at once, to stay within " +
                      std::to_string(options.memoryMiB) + " MiB");
      request.settings.jobs = fitting;
    }
  }
  if (!options.failOn.empty()) chooseFailOn(options.failOn, request);
  request.settings.pace = std::chrono::milliseconds(options.paceMilliseconds);
  if (options.timeoutSeconds > 0) {
    // 1.5 seconds become 1500 ms; a fraction of a millisecond is cut off.
    request.settings.longestTimeout =
        std::chrono::milliseconds(static_cast<std::int64_t>(options.timeoutSeconds * 1000));
  }
  request.place = options.place;
  return request;
}

}  // namespace tevrak::session
