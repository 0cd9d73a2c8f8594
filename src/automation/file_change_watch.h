// FileChangeWatch: tells, without touching the file system, whether a file
// may have changed since the last question. It watches the file's folder
// with inotify, so a replacement by rename is seen as well as a write; a
// question costs one non-blocking read. Where no watch can be kept (no such
// folder, a symbolic link, no inotify instance left), every question
// answers yes and the caller falls back to looking at the file. A forked
// child sets up a watch of its own.
#pragma once

#include <filesystem>
#include <string>

#include "automation/export.h"
#include "automation/unique_handle.h"

namespace tevrak::automation {

namespace internal {
TEVRAK_EXPORT void closeWatchDescriptor(int descriptor) noexcept;
}

class TEVRAK_EXPORT FileChangeWatch {
 public:
  explicit FileChangeWatch(std::filesystem::path file);
  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;

  const std::filesystem::path& file() const noexcept { return file_; }

  // True when an event about the file arrived since the last call, when
  // events may have been lost, or when there is no watch. The first call
  // after a watch is set up answers true.
  bool mayHaveChanged();
  // True when mayHaveChanged() would answer false: the watch is set up in
  // this process and no event waits. It reads nothing, so threads that
  // share the watch may ask at once, while none calls mayHaveChanged().
  bool quiet() const;

 private:
  void startWatching();
  bool drainEvents();

  std::filesystem::path file_;
  std::string name_;
  UniqueHandle<int, internal::closeWatchDescriptor, -1> inotify_;
  bool unwatchable_ = false;
  unsigned generation_ = 0;  // forks before the watch was set up: a child must not share its queue
};

}  // namespace tevrak::automation
