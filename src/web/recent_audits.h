// RecentAudits: the documents of the server's latest finished audits, as
// `tevrak audit --json` and `--csv` would have written them. The history
// keeps every field of an audit but not the words of the report's cells
// in the language of the day, so the CSV of an audit is served from here,
// for the latest few, and older audits give their recorded JSON only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "automation/mutex.h"

namespace tevrak::web {

struct AuditDocuments {
  std::int64_t id = 0;
  std::string json;
  std::string csv;
};

class RecentAudits {
 public:
  explicit RecentAudits(std::size_t capacity) noexcept : capacity_(capacity) {}

  // Keeps the documents, forgetting the oldest beyond the capacity.
  void keep(AuditDocuments documents);
  std::optional<AuditDocuments> find(std::int64_t id) const;

 private:
  const std::size_t capacity_;
  mutable automation::Mutex mutex_;
  std::deque<AuditDocuments> audits_ GUARDED_BY(mutex_);  // oldest first
};

}  // namespace tevrak::web
