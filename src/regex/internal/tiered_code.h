// TieredCode: a compiled pattern that matches with the interpreter until
// the JIT pays for itself. Compiling to machine code costs far more than
// compiling the pattern, and most of what a pattern is used for once (a
// domain's own pattern, searched for in one short answer) is done sooner by
// the interpreter than the JIT could even start. A pattern gets its machine
// code as soon as it is compiled again from the same source, or once it has
// searched enough text; a large subject gets it at once, so that the limits
// a long search meets are always the JIT's. Both engines find the same
// matches.
//
// Safe to share between threads: the machine code is made once, in a copy,
// while searches already running keep the interpreted code they started on.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "match_session.h"

namespace tevrak::regex {

class TieredCode {
 public:
  explicit TieredCode(PatternCode interpreted) noexcept;

  // The code that a search of subjectSize bytes should use. Counts the
  // search towards the machine code.
  const PatternCode& forSearch(std::size_t subjectSize) const;

  // The source came back: the pattern is worth its machine code.
  void markReused() const noexcept { work_.store(kJitWork, std::memory_order_relaxed); }

  std::size_t groupCount() const noexcept { return interpreted_.groupCount; }

  // The interpreted searches' work, in bytes of subject, that a JIT compile
  // costs about as much as; each search counts its subject and a fixed part.
  static constexpr std::size_t kJitWork = 16 * 1024;
  static constexpr std::size_t kWorkPerSearch = 1024;

 private:
  const PatternCode& machineCode() const;

  PatternCode interpreted_;
  mutable std::once_flag jitOnce_;
  mutable PatternCode jitted_;
  // Set once jitted_ is final (with or without machine code: a pattern the
  // JIT refuses stays with the interpreter).
  mutable std::atomic<bool> jitReady_{false};
  mutable std::atomic<std::size_t> work_{0};
};

}  // namespace tevrak::regex
