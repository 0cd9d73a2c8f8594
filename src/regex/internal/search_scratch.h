// SearchScratch: the PCRE2 match data, match context and JIT stack that a
// search session works with, kept per thread and lent to one session at a
// time. A link harvest makes a few small searches per link; making these
// objects anew for each cost more than the searches themselves.
#pragma once

#include <cstdint>
#include <memory>

#include "pcre2_wrapper.h"

namespace tevrak::regex {

class SearchScratch {
 public:
  // This thread's scratch while no other session holds it, else one of the
  // session's own (a session is never reentered, but nothing relies on it).
  class Loan {
   public:
    Loan();
    ~Loan();
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    SearchScratch* operator->() const noexcept { return scratch_; }

   private:
    std::unique_ptr<SearchScratch> own_;
    SearchScratch* scratch_;
  };

  // Match data with room for at least pairs offset pairs. Throws on
  // allocation failure.
  pcre2_match_data* matchData(std::uint32_t pairs);

  // The match context, with limits set. Throws on allocation failure.
  pcre2_match_context* context(const MatchLimits& limits);

  // Gives the context a JIT stack that grows from startSize to maxSize
  // bytes, for searches that the machine stack is too small for. Returns
  // false when it already has one: a larger stack is then no remedy. A
  // stack once made stays for later searches, which the larger stack only
  // spares a failed first attempt.
  bool addJitStack(std::size_t startSize, std::size_t maxSize);

 private:
  MatchDataOwner data_;
  std::uint32_t pairs_ = 0;
  MatchContextOwner context_;
  JitStackOwner jitStack_;
  bool lent_ = false;
};

}  // namespace tevrak::regex
