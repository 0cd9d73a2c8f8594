#include "automation/file_change_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tevrak::automation {

namespace internal {
void closeWatchDescriptor(int descriptor) noexcept { ::close(descriptor); }
}  // namespace internal

namespace {

// Counts the forks of this process, as seen in each child: a child shares
// its parent's inotify queue, so a watch made before a fork is not used
// after it. (Asking getpid on every question would cost a system call.)
std::atomic<unsigned> forkGeneration{0};

unsigned currentForkGeneration() {
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1); }); });
  return forkGeneration.load(std::memory_order_relaxed);
}

constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// Events that say the watch itself can no longer be trusted.
constexpr std::uint32_t kWatchLost = IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
}  // namespace

FileChangeWatch::FileChangeWatch(std::filesystem::path file)
    : file_(std::move(file)), name_(file_.filename().string()) {}

void FileChangeWatch::startWatching() {
  inotify_.reset();
  generation_ = currentForkGeneration();
  // A link's target may live in another folder, whose events the watch
  // would not see.
  struct stat status {};
  if (::lstat(file_.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    unwatchable_ = true;
    return;
  }
  const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
  UniqueHandle<int, internal::closeWatchDescriptor, -1> inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify) {
    // Out of inotify instances (a per-user limit): trying again at every
    // question would only add system calls.
    unwatchable_ = true;
    return;
  }
  if (::inotify_add_watch(inotify.get(), folder.c_str(), kFolderEvents | IN_ONLYDIR) < 0) return;
  inotify_ = std::move(inotify);
}

// Reads every queued event; true if one concerns the file or the watch.
bool FileChangeWatch::drainEvents() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) {
        inotify_.reset();
        return true;
      }
      return changed;
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      if (event->mask & kWatchLost) {
        inotify_.reset();
        return true;
      }
      if (event->len == 0 || std::strcmp(event->name, name_.c_str()) == 0) changed = true;
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

bool FileChangeWatch::mayHaveChanged() {
  if (unwatchable_) return true;
  if (!inotify_ || generation_ != currentForkGeneration()) {
    // The watch is set up before the caller looks at the file, so that no
    // change after that look goes unseen.
    startWatching();
    return true;
  }
  return drainEvents();
}

bool FileChangeWatch::quiet() const {
  if (unwatchable_ || !inotify_ || generation_ != currentForkGeneration()) return false;
  pollfd entry{inotify_.get(), POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

}  // namespace tevrak::automation
