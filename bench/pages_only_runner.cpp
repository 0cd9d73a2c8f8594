/*
 * Wraps another runner's page callbacks and answers metric tasks inside submit, with one mutex
 * keeping the two kinds of callback from overlapping.
 */
#include "pages_only_runner.h"

#include <utility>

namespace tevrak::bench {

void PagesOnlyRunner::submit(audit::PageTask task, PageDone done) {
  // The callback holds this, so this object must outlive pending page tasks.
  pages_.submit(std::move(task), [this, done = std::move(done)](audit::PageAnswer answer) {
    const automation::MutexLock lock(doneMutex_);
    done(std::move(answer));
  });
}

void PagesOnlyRunner::submit(audit::MetricTask, MetricDone done) {
  const automation::MutexLock lock(doneMutex_);
  done(audit::MetricAnswer{});
}

// Metric tasks leave nothing pending, so only pages need finishing.
void PagesOnlyRunner::finish(const std::function<bool()>& stopRequested) { pages_.finish(stopRequested); }

}  // namespace tevrak::bench
