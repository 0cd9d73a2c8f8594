// What `tevrak history` and `tevrak diff` share: opening a history that
// must already exist, since reading one should not create it.
#pragma once

#include <optional>
#include <string>

#include "history/history_store.h"

namespace tevrak::tools {

// The history in databaseFile, or the default one when it is empty;
// nullopt, after printing why, when there is none or it cannot be used.
std::optional<history::HistoryStore> openExistingHistory(const std::string& databaseFile);

}  // namespace tevrak::tools
