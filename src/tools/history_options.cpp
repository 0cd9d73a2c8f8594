/*
 * Declares the history options on a command and, once they are parsed, carries them into a session
 * request. CLI11 keeps references to the fields, so the HistoryOptions must outlive the parse, and
 * useHistory makes sense only after it.
 */
#include "tools/history_options.h"

#include <iostream>

#include "automation/automation_error.h"
#include "report/report_language.h"
#include "session/history_choice.h"

namespace tevrak::tools {

using report::tr;

void addHistoryOptions(CLI::App& command, HistoryOptions& options) {
  CLI::Option* database =
      command
          .add_option("--db", options.databaseFile,
                      tr("The history file (default: TEVRAK_HISTORY, else $XDG_DATA_HOME/tevrak/history.sqlite)"))
          ->type_name("FILE");
  // CLI11 refuses --no-history together with --db, so useHistory does not meet both.
  command.add_flag("--no-history", options.off, tr("Record nothing and compare with nothing"))->excludes(database);
  command
      .add_option("--since", options.since,
                  tr("Tell the changes since this audit (its number, or a date YYYY-MM-DD) instead of the latest"))
      ->type_name("ID|DATE");
}

bool useHistory(const HistoryOptions& options, session::SessionRequest& request) {
  try {
    // If this throws, neither field of the request has been changed.
    request.historyFile = session::historyFileOf(options.databaseFile, options.off);
    request.since = options.since;
    return true;
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak: " << error.description() << "\n";
    return false;
  }
}

}  // namespace tevrak::tools
