// UploadedLedgers: the exchange ledgers that the audit page's users upload,
// kept in memory for the audits they then ask for, each under a name that
// cannot be guessed (a ledger holds the partners' contacts). The oldest
// beyond the capacity are forgotten.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "automation/mutex.h"
#include "ledger/ledger_file.h"

namespace tevrak::web {

struct UploadedLedger {
  std::string id;      // 32 hexadecimal digits
  std::string source;  // the file's name as the page gave it
  ledger::Ledger ledger;
};

class UploadedLedgers {
 public:
  explicit UploadedLedgers(std::size_t capacity) noexcept : capacity_(capacity) {}

  // Keeps the ledger; returns its id.
  std::string keep(std::string source, ledger::Ledger ledger);
  std::optional<UploadedLedger> find(const std::string& id) const;

 private:
  const std::size_t capacity_;
  mutable automation::Mutex mutex_;
  std::deque<UploadedLedger> ledgers_ GUARDED_BY(mutex_);  // oldest first
};

}  // namespace tevrak::web
