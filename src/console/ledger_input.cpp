/*
 * Reads the ledger file into the request; an unreadable file gives false, while a bad row is only
 * told and passed over.
 */
#include "console/ledger_input.h"

#include <filesystem>
#include <iostream>

#include "automation/automation_error.h"
#include "report/display_width.h"
#include "report/ledger_cells.h"

namespace tevrak::console {

bool loadLedger(std::string_view command, const std::string& file, session::SessionRequest& request) {
  try {
    request.ledger = session::readSiteLedger(file);
  } catch (const automation::AutomationError& error) {
    std::cerr << "tevrak " << command << ": --ledger: " << report::terminalSafe(error.description()) << "\n";
    return false;
  }
  // The file's name without its folders: data/ledger.csv becomes ledger.csv.
  request.ledgerSource = std::filesystem::path(file).filename().string();
  for (const audit::LedgerRowError& error : request.ledger->rowErrors) {
    std::cerr << "audit: " << report::terminalSafe(request.ledgerSource) << ": "
              << report::terminalSafe(report::ledgerRowErrorText(error)) << "\n";
  }
  return true;
}

}  // namespace tevrak::console
