// Where the audit history lives unless a command says otherwise.
#pragma once

#include <filesystem>
#include <optional>

namespace tevrak::history {

// TEVRAK_HISTORY when it is set and not empty; else
// $XDG_DATA_HOME/tevrak/history.sqlite; else
// ~/.local/share/tevrak/history.sqlite (HOME); nullopt when none of these
// is set. Read at every call.
std::optional<std::filesystem::path> defaultHistoryFile();

}  // namespace tevrak::history
