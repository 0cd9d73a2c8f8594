// CompilationCache: the patterns compiled lately in this process. Every call
// of a working method makes its own RegExp object, so without it each call
// compiled its few patterns afresh, JIT included, which cost more than the
// matching on a page of 100 KB; a script engine keeps its compiled
// expressions the same way. Compiled code is immutable, so one entry serves
// any number of objects and threads. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/mutex.h"
#include "regex/compiled_pattern.h"

namespace tevrak::regex {

template <typename Compiled>
class CompilationCache {
 public:
  explicit CompilationCache(std::size_t capacity) : capacity_(capacity) {}

  std::shared_ptr<const Compiled> find(std::string_view pattern, PatternOptions options) {
    const automation::MutexLock lock(mutex_);
    for (Entry& entry : entries_) {
      if (entry.pattern == pattern && same(entry.options, options)) {
        entry.lastUse = ++clock_;
        return entry.compiled;
      }
    }
    return nullptr;
  }

  // The least recently used entry makes room when the cache is full.
  void add(std::string_view pattern, PatternOptions options, std::shared_ptr<const Compiled> compiled) {
    const automation::MutexLock lock(mutex_);
    Entry entry{std::string(pattern), options, std::move(compiled), ++clock_};
    if (entries_.size() < capacity_) {
      entries_.push_back(std::move(entry));
      return;
    }
    Entry* oldest = &entries_.front();
    for (Entry& candidate : entries_) {
      if (candidate.lastUse < oldest->lastUse) oldest = &candidate;
    }
    *oldest = std::move(entry);
  }

 private:
  struct Entry {
    std::string pattern;
    PatternOptions options;
    std::shared_ptr<const Compiled> compiled;
    std::uint64_t lastUse;
  };

  static bool same(PatternOptions a, PatternOptions b) noexcept {
    return a.ignoreCase == b.ignoreCase && a.multiLine == b.multiLine;
  }

  std::size_t capacity_;
  automation::Mutex mutex_;
  std::vector<Entry> entries_ GUARDED_BY(mutex_);
  std::uint64_t clock_ GUARDED_BY(mutex_) = 0;
};

}  // namespace tevrak::regex
