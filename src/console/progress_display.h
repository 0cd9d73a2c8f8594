// ProgressDisplay: how far an audit has come, on standard error. On a
// terminal, a bar (partners done of total, calls done of total, the pages
// found linking back so far, elapsed time) that redraws itself while the audit runs, with one line printed
// above it as each partner finishes; elsewhere (a log, a pipe) only those
// plain lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string_view>
#include <thread>

#include "audit/audit_result.h"
#include "automation/mutex.h"

namespace tevrak::console {

enum class ProgressStyle { Bar, Lines };

class ProgressDisplay {
 public:
  ProgressDisplay(std::ostream& out, ProgressStyle style);
  // Stops the redrawing and clears the bar.
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Each may be called from any thread.
  // calls: the call tasks of the run (zero to leave them out).
  void start(std::size_t total, std::size_t calls = 0);
  void callsDone(std::size_t done, std::size_t total);
  // A partner page was judged: linksBack when it links back (followed or
  // not), counted in the bar before the row is complete.
  void pageJudged(bool linksBack);
  // site, when not empty, leads the partner's line (a run of many sites).
  void partnerDone(const audit::PartnerResult& partner, std::size_t done, std::size_t total,
                   std::string_view site = {});
  // Clears the bar; later calls print nothing.
  void finish();

  // The line printed for a finished partner: "[7/18] ok  meishi.example  41 ms".
  static std::string partnerLine(const audit::PartnerResult& partner, std::size_t done, std::size_t total,
                                 std::string_view site = {});

 private:
  void drawBar() REQUIRES(mutex_);
  void clearBar() REQUIRES(mutex_);

  std::ostream& out_ GUARDED_BY(mutex_);
  const ProgressStyle style_;
  automation::Mutex mutex_;
  std::chrono::steady_clock::time_point start_ GUARDED_BY(mutex_) = std::chrono::steady_clock::now();
  std::size_t done_ GUARDED_BY(mutex_) = 0;
  std::size_t total_ GUARDED_BY(mutex_) = 0;
  std::size_t callsDone_ GUARDED_BY(mutex_) = 0;
  std::size_t calls_ GUARDED_BY(mutex_) = 0;
  std::size_t linkingBack_ GUARDED_BY(mutex_) = 0;
  bool active_ GUARDED_BY(mutex_) = false;
  // Last, so it stops before the members it reads go away.
  std::jthread ticker_;
};

}  // namespace tevrak::console
