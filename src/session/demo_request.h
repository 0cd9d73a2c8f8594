// The audit of a demo: one site of a sample web whose failures are there
// on purpose, so that the demo succeeds when it ran.
#pragma once

#include <string>

#include "session/audit_session.h"

namespace tevrak::session {

// The request for domain with jobs partners at once; no verdict or ledger
// finding makes its exit status 3.
SessionRequest demoRequestOf(const std::string& domain, unsigned jobs);

}  // namespace tevrak::session
