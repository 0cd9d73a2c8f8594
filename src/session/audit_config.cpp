/*
 * Turns a TOML settings file into an AuditConfig in which a key that the file leaves out stays
 * unset, so that a later merge can tell "not given" from a value such as 0 or false. The whole
 * file is parsed first; then its top-level keys are walked once, and each value goes through a
 * check of its type. The first bad key or value ends the reading with an AutomationError that
 * starts with the file's path, so a caller gets a complete config or none.
 */
#include "session/audit_config.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <limits>
#include <sstream>

#include "automation/automation_error.h"

namespace tevrak::session {

namespace {

using automation::AutomationError;

AutomationError configError(const std::filesystem::path& file, const std::string& what) {
  return AutomationError::invalidArgument(file.string() + ": " + what);
}

// A whole number in the range that the option of the same name takes on
// the command line.
std::optional<unsigned> whole(const toml::node& node, const std::filesystem::path& file, std::string_view key,
                              unsigned smallest, unsigned largest) {
  const auto value = node.value<std::int64_t>();
  // value() converts between kinds where nothing is lost, so 4.0 would pass as 4; is_integer()
  // refuses it. The bounds are compared as 64-bit signed numbers, so -1 is refused here instead of
  // wrapping to a huge unsigned value in the cast below.
  if (!node.is_integer() || !value || *value < static_cast<std::int64_t>(smallest) ||
      *value > static_cast<std::int64_t>(largest)) {
    throw configError(file, std::string(key) + " must be a whole number from " + std::to_string(smallest) + " to " +
                                std::to_string(largest));
  }
  return static_cast<unsigned>(*value);
}

std::string text(const toml::node& node, const std::filesystem::path& file, std::string_view key) {
  if (!node.is_string()) throw configError(file, std::string(key) + " must be a string");
  return *node.value<std::string>();
}

std::vector<std::string> texts(const toml::node& node, const std::filesystem::path& file, std::string_view key) {
  // A bare string becomes a list of one, so fail-on = "none" reads like fail-on = ["none"]. An
  // empty array gives an empty list, and an item that is not a string throws under the same key.
  if (node.is_string()) return {*node.value<std::string>()};
  const toml::array* array = node.as_array();
  if (!array) throw configError(file, std::string(key) + " must be a string or an array of strings");
  std::vector<std::string> values;
  for (const toml::node& item : *array) values.push_back(text(item, file, key));
  return values;
}

}  // namespace

std::optional<std::filesystem::path> defaultConfigFile() {
  // A variable that is set but empty counts as unset. The path is returned without a look at
  // whether the file exists; chosenConfigFile checks that.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    return std::filesystem::path(config) / "tevrak" / "config.toml";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "tevrak" / "config.toml";
  }
  return std::nullopt;
}

AuditConfig readAuditConfig(const std::filesystem::path& file) {
  // A folder opens as an empty stream, which would read as no settings.
  std::error_code ignored;
  // The error code keeps is_directory from throwing: a missing file answers false here and is
  // reported by the parser below.
  if (std::filesystem::is_directory(file, ignored)) throw configError(file, "is a folder, not a settings file");
  toml::table table;
  try {
    table = toml::parse_file(file.string());
  } catch (const toml::parse_error& error) {
    std::ostringstream where;
    where << error.description() << " (line " << error.source().begin.line << ", column " << error.source().begin.column
          << ")";
    throw configError(file, where.str());
  }
  AuditConfig config;
  for (const auto& [name, node] : table) {
    const std::string_view key = name.str();
    if (key == "jobs") {
      config.jobs = whole(node, file, key, 1, 256);
    } else if (key == "service-jobs") {
      config.serviceJobs = whole(node, file, key, 1, 64);
    } else if (key == "max-page") {
      config.maxPage = whole(node, file, key, 1, 1024);
    } else if (key == "pace") {
      config.pace = whole(node, file, key, 0, 60000);
    } else if (key == "farm") {
      config.farm = whole(node, file, key, 1, 100000);
    } else if (key == "retries") {
      config.retries = whole(node, file, key, 0, 5);
    } else if (key == "timeout") {
      // A whole number converts to double, so timeout = 20 is taken as well as 2.5.
      const auto seconds = node.value<double>();
      if (!seconds || *seconds < 0.1 || *seconds > 600) throw configError(file, "timeout must be 0.1 to 600 seconds");
      config.timeout = *seconds;
    } else if (key == "order") {
      config.order = text(node, file, key);
      if (config.order != "verdict" && config.order != "page") throw configError(file, "order must be verdict or page");
    } else if (key == "user-agent") {
      config.userAgent = text(node, file, key);
    } else if (key == "lang") {
      config.lang = text(node, file, key);
      if (config.lang != "zh" && config.lang != "en") throw configError(file, "lang must be zh or en");
    } else if (key == "http-only") {
      if (!node.is_boolean()) throw configError(file, "http-only must be true or false");
      config.httpOnly = *node.value<bool>();
    } else if (key == "fail-on") {
      // The names are not checked here; an unknown one is refused by chooseFailOn when the request
      // is made.
      config.failOn = texts(node, file, key);
    } else if (key == "ignore") {
      config.ignore = texts(node, file, key);
    } else if (key == "ledger") {
      const std::filesystem::path ledger = text(node, file, key);
      if (ledger.empty()) throw configError(file, "ledger must name a file");
      // A relative ledger is taken from the settings file's folder, not the working directory:
      // "exchanges.csv" in /etc/tevrak/config.toml becomes /etc/tevrak/exchanges.csv.
      config.ledger = ledger.is_absolute() ? ledger : file.parent_path() / ledger;
    } else if (key == "schedule") {
      // tevrak serve's (schedule_config.h): not an audit's setting.
    } else {
      // Refusing unknown keys makes a misspelt setting an error instead of one that silently has
      // no effect.
      throw configError(file, "no setting is called " + std::string(key));
    }
  }
  return config;
}

}  // namespace tevrak::session
