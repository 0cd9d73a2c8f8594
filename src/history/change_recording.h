// recordWithChanges: records an audit and tells what changed since an
// earlier one.
#pragma once

#include <optional>

#include "history/audit_changes.h"
#include "history/history_store.h"

namespace tevrak::history {

// Records audit (setting its id and its partners' failingSince from the
// site's latest audit before it) and returns its changes since compareWith,
// or since that latest audit when compareWith is null. The count of
// changes kept for `tevrak history` is always the one since the latest.
AuditChanges recordWithChanges(HistoryStore& store, AuditRecord& audit, const AuditRecord* compareWith = nullptr);

}  // namespace tevrak::history
