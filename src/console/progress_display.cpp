/*
 * Keeps the counts of a running audit under one mutex and prints them as a bar or as plain lines.
 * Calls from the run's callbacks update the counts; in Bar style a ticker thread also redraws from
 * them at a fixed interval. start opens the display; before it and after finish no bar is drawn
 * and no partner line is printed. Drawing the bar begins by erasing the line the cursor is on, so
 * the bar must stay the last thing on the terminal.
 */
#include "console/progress_display.h"

#include <condition_variable>
#include <string>

#include "report/audit_cells.h"
#include "report/display_width.h"
#include "report/report_language.h"

namespace tevrak::console {

using audit::PartnerResult;
using report::displayWidth;
using report::durationCell;
using report::terminalSafe;
using report::verdictCell;

namespace {

// Narrow enough that the whole line fits 80 columns.
constexpr std::size_t kBarWidth = 20;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
// Back to the start of the line, and erase it.
constexpr const char* kClearLine = "\r\x1b[K";

std::string bar(std::size_t done, std::size_t total) {
  // Rounds down, so the bar is full only when done reaches total: 7 of 18 gives 7 * 20 / 18 = 7
  // marks, 17 of 18 gives 18. With nothing to do it is full.
  const std::size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
  std::string text = "[";
  for (std::size_t i = 0; i < kBarWidth; ++i) text += i < filled ? "#" : ".";
  return text + "]";
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::ostream& out, ProgressStyle style) : out_(out), style_(style) {
  if (style_ != ProgressStyle::Bar) return;
  // The elapsed time moves on while a slow partner holds every worker.
  ticker_ = std::jthread([this](std::stop_token stop) {
    automation::Mutex sleepMutex;
    std::condition_variable_any wakeUp;
    automation::MutexLock sleepLock(sleepMutex);
    // The predicate is false throughout, so a timeout goes on to redraw while a stop request ends
    // the wait early; the check below then ends the thread. The wait uses its own mutex, leaving
    // mutex_ free for callers.
    while (!sleepLock.waitFor(wakeUp, stop, kRedrawInterval, [] { return false; })) {
      if (stop.stop_requested()) return;
      const automation::MutexLock lock(mutex_);
      if (active_) drawBar();
    }
  });
}

ProgressDisplay::~ProgressDisplay() {
  ticker_.request_stop();
  // Joined without holding mutex_, which the ticker may need for its last redraw; taking it first
  // could deadlock. In Lines style there is no thread to join.
  if (ticker_.joinable()) ticker_.join();
  finish();
}

std::string ProgressDisplay::partnerLine(const PartnerResult& partner, std::size_t done, std::size_t total,
                                         std::string_view site) {
  // Appended piece by piece: a chain of + here trips a false -Wrestrict of g++ 12 at -O3.
  std::string line = "[";
  line += std::to_string(done);
  line += "/";
  line += std::to_string(total);
  line += "] ";
  if (!site.empty()) {
    line += terminalSafe(site);
    line += ": ";
  }
  line += verdictCell(partner);
  line += "  ";
  line += terminalSafe(partner.link.host);
  line += "  ";
  line += durationCell(partner.fetch.elapsed);
  return line;
}

void ProgressDisplay::start(std::size_t total, std::size_t calls) {
  const automation::MutexLock lock(mutex_);
  start_ = std::chrono::steady_clock::now();
  total_ = total;
  done_ = 0;
  calls_ = calls;
  callsDone_ = 0;
  linkingBack_ = 0;
  active_ = true;
  if (style_ == ProgressStyle::Bar) {
    drawBar();
  } else {
    using report::fill;
    using report::trn;
    out_ << fill(trn("audit: checking %1 partner", "audit: checking %1 partners", total), {std::to_string(total)});
    if (calls > 0) out_ << fill(report::tr(" (%1 calls)"), {std::to_string(calls)});
    out_ << "\n" << std::flush;
  }
}

void ProgressDisplay::callsDone(std::size_t done, std::size_t total) {
  const automation::MutexLock lock(mutex_);
  callsDone_ = done;
  calls_ = total;
  // The ticker redraws the bar; a line per call would flood a log.
}

void ProgressDisplay::pageJudged(bool linksBack) {
  const automation::MutexLock lock(mutex_);
  if (linksBack) ++linkingBack_;
}

void ProgressDisplay::partnerDone(const PartnerResult& partner, std::size_t done, std::size_t total,
                                  std::string_view site) {
  const automation::MutexLock lock(mutex_);
  // A partner that completes after finish is dropped, so that its line does not land among the
  // results.
  if (!active_) return;
  done_ = done;
  total_ = total;
  if (style_ == ProgressStyle::Bar) {
    // The partner's line takes the bar's place and the bar is drawn again one line below.
    out_ << kClearLine << partnerLine(partner, done, total, site) << "\n";
    drawBar();
  } else {
    out_ << partnerLine(partner, done, total, site) << "\n" << std::flush;
  }
}

void ProgressDisplay::finish() {
  const automation::MutexLock lock(mutex_);
  if (!active_) return;
  active_ = false;
  if (style_ == ProgressStyle::Bar) clearBar();
}

void ProgressDisplay::drawBar() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  out_ << kClearLine << bar(done_, total_) << " " << done_ << "/" << total_ << " partners  ";
  if (calls_ > 0) out_ << callsDone_ << "/" << calls_ << " calls  " << linkingBack_ << " link back  ";
  out_ << durationCell(elapsed) << std::flush;
}

void ProgressDisplay::clearBar() { out_ << kClearLine << std::flush; }

}  // namespace tevrak::console
