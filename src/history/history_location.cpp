/*
 * Picks the history file from the environment: the first variable with a value wins and becomes a
 * path, without a look at the disk.
 */
#include "history/history_location.h"

#include <cstdlib>
#include <string_view>

namespace tevrak::history {

namespace {

std::optional<std::string_view> setting(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  // The view points into the environment itself, so callers copy it into a path at once.
  return std::string_view(value);
}

}  // namespace

std::optional<std::filesystem::path> defaultHistoryFile() {
  if (const auto file = setting("TEVRAK_HISTORY")) return std::filesystem::path(*file);
  if (const auto data = setting("XDG_DATA_HOME")) return std::filesystem::path(*data) / "tevrak" / "history.sqlite";
  if (const auto home = setting("HOME")) {
    return std::filesystem::path(*home) / ".local" / "share" / "tevrak" / "history.sqlite";
  }
  return std::nullopt;
}

}  // namespace tevrak::history
