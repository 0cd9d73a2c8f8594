/*
 * Lends out one set of match objects per thread and reuses it between loans. Within a loan,
 * context must be called before addJitStack, which attaches the stack to the existing context.
 */
#include "search_scratch.h"

namespace tevrak::regex {

namespace {

SearchScratch& threadScratch() {
  thread_local SearchScratch scratch;
  return scratch;
}

}  // namespace

SearchScratch::Loan::Loan() : scratch_(&threadScratch()) {
  if (scratch_->lent_) {
    own_ = std::make_unique<SearchScratch>();
    scratch_ = own_.get();
  }
  scratch_->lent_ = true;
}

SearchScratch::Loan::~Loan() { scratch_->lent_ = false; }

pcre2_match_data* SearchScratch::matchData(std::uint32_t pairs) {
  // Match data is replaced only to grow, so it may hold more pairs than this call asks for.
  if (!data_ || pairs_ < pairs) {
    data_ = createMatchData(pairs);
    pairs_ = pairs;
  }
  return data_.get();
}

pcre2_match_context* SearchScratch::context(const MatchLimits& limits) {
  if (!context_) {
    context_ = createMatchContext(limits);
  } else {
    setMatchLimits(context_.get(), limits);
  }
  return context_.get();
}

bool SearchScratch::addJitStack(std::size_t startSize, std::size_t maxSize) {
  if (jitStack_) return false;
  jitStack_ = createJitStack(context_.get(), startSize, maxSize);
  return true;
}

}  // namespace tevrak::regex
