// Which audit history a command uses: the file given (--db), else the
// default one (history/history_location.h), or none at all; and opening
// one that must already exist, since reading a history should not create
// it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "history/history_store.h"
#include "session/demo_folder.h"

namespace tevrak::session {

// databaseFile, else the default history; nullopt when off. Throws
// AutomationError (invalid argument) when there is no default (no HOME).
std::optional<std::filesystem::path> historyFileOf(const std::string& databaseFile, bool off = false);

// The history of a server: databaseFile when given; else for a demo, its
// own in demoFolder (the sample web's audits are not the user's); else the
// default one. nullopt (nothing recorded) where there is none.
std::optional<std::filesystem::path> serverHistoryFileOf(const std::string& databaseFile,
                                                         const std::optional<DemoFolder>& demoFolder);

// The history of historyFileOf(databaseFile), for reading. Throws
// AutomationError when there is none or it cannot be opened.
history::HistoryStore openExistingHistory(const std::string& databaseFile);

}  // namespace tevrak::session
