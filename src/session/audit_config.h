// AuditConfig: the audit's settings from a TOML file, so that a cron job or
// a webmaster need not repeat them: ~/.config/tevrak/config.toml (under
// XDG_CONFIG_HOME when it is set), or the file of --config. The keys are the
// long options of `tevrak audit` without their dashes:
//
//   jobs = 64
//   service-jobs = 16
//   max-page = 16                     # MiB
//   pace = 500                        # milliseconds
//   order = "verdict"                 # or "page"
//   farm = 100
//   retries = 1
//   timeout = 20                      # seconds
//   user-agent = "Mozilla/5.0 ..."
//   http-only = false
//   fail-on = ["failed", "no-back-link"]   # or "none"
//   lang = "zh"
//   ignore = ["partner.example", "other.example"]
//   ledger = "exchanges.csv"          # the exchange ledger (ledger_file.h),
//                                     # beside this file unless a full path
//
// The same file's [[schedule]] tables are tevrak serve's (schedule_config.h).
//
// An option given on the command line wins over the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tevrak::session {

struct AuditConfig {
  std::optional<unsigned> jobs, serviceJobs, maxPage, pace, farm, retries;
  std::optional<double> timeout;
  std::optional<std::string> order, userAgent, lang;
  std::optional<bool> httpOnly;
  std::optional<std::vector<std::string>> failOn;
  std::vector<std::string> ignore;
  std::optional<std::filesystem::path> ledger;
};

// The default file: $XDG_CONFIG_HOME/tevrak/config.toml, else
// $HOME/.config/tevrak/config.toml; nullopt when neither variable is set.
std::optional<std::filesystem::path> defaultConfigFile();

// Throws AutomationError (invalid argument) naming the file, and the line
// and column for a syntax error, for a file that cannot be read, is not
// TOML, holds an unknown key or a value of the wrong type or range.
AuditConfig readAuditConfig(const std::filesystem::path& file);

}  // namespace tevrak::session
