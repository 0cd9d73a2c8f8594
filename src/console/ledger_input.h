// The exchange ledger of an audit started at a terminal: read into the
// request, its skipped rows told on standard error (the reports tell them
// too).
#pragma once

#include <string>
#include <string_view>

#include "session/audit_session.h"

namespace tevrak::console {

// False, after saying why on standard error (the command named first),
// when the file cannot be read.
bool loadLedger(std::string_view command, const std::string& file, session::SessionRequest& request);

}  // namespace tevrak::console
