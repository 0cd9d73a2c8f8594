#include "tiered_code.h"

namespace tevrak::regex {

TieredCode::TieredCode(PatternCode interpreted) noexcept : interpreted_(std::move(interpreted)) {}

const PatternCode& TieredCode::forSearch(std::size_t subjectSize) const {
  if (jitReady_.load(std::memory_order_acquire)) return jitted_.jitCompiled ? jitted_ : interpreted_;
  const std::size_t work = subjectSize + kWorkPerSearch;
  if (work >= kJitWork || work_.fetch_add(work, std::memory_order_relaxed) + work >= kJitWork) return machineCode();
  return interpreted_;
}

const PatternCode& TieredCode::machineCode() const {
  std::call_once(jitOnce_, [this] {
    // The JIT compiles a copy: the interpreted code may be in use by other
    // searches, and the library changes the code it compiles.
    CodeOwner copy = copyCode(interpreted_.code.get());
    const bool compiled = jitCompile(copy.get());
    jitted_ =
        PatternCode{std::move(copy), interpreted_.groupCount, interpreted_.minLength, compiled, interpreted_.suffix};
    jitReady_.store(true, std::memory_order_release);
  });
  return jitted_.jitCompiled ? jitted_ : interpreted_;
}

}  // namespace tevrak::regex
