// LinkMatches: the vector that a harvest collects the link pattern's matches
// in, this thread's own, kept from one harvest to the next with the groups
// of its matches, so that a harvest of a page like the last allocates
// nothing per link for them. After a page with very many links it gives its
// storage back. A harvest that starts while another holds the thread's
// vector (none does today) gets one of its own.
#pragma once

#include <cstddef>
#include <vector>

#include "regex/compiled_pattern.h"

namespace tevrak::links {

class LinkMatches {
 public:
  LinkMatches() : matches_(&threadMatches()) {
    if (threadLent()) {
      matches_ = &own_;
    } else {
      threadLent() = true;
    }
  }

  ~LinkMatches() {
    if (matches_ == &own_) return;
    if (matches_->capacity() > kKeptMatches) std::vector<regex::Match>().swap(*matches_);
    threadLent() = false;
  }

  LinkMatches(const LinkMatches&) = delete;
  LinkMatches& operator=(const LinkMatches&) = delete;

  std::vector<regex::Match>& get() noexcept { return *matches_; }

 private:
  // About 2 MiB with the groups of the link pattern.
  static constexpr std::size_t kKeptMatches = 16384;

  static std::vector<regex::Match>& threadMatches() {
    thread_local std::vector<regex::Match> matches;
    return matches;
  }
  static bool& threadLent() {
    thread_local bool lent = false;
    return lent;
  }

  std::vector<regex::Match>* matches_;
  std::vector<regex::Match> own_;
};

}  // namespace tevrak::links
