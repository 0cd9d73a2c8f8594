/*
 * Adapts PCRE2's C interface to owning pointers, spans and exceptions. compileCode yields the code
 * that the other calls work on; jitCompile may then add machine code to it in place. A match needs
 * that code, match data and a context, and writes its offsets into the match data, where ovector
 * exposes them. Running out of memory while compiling, copying or creating an object throws,
 * whereas a rejected pattern or a failed match comes back as a value for the caller to inspect.
 */
#include "pcre2_wrapper.h"

#include "automation/automation_error.h"

namespace tevrak::regex {

using automation::AutomationError;

void CodeDeleter::operator()(pcre2_code* code) const noexcept { pcre2_code_free(code); }
void MatchDataDeleter::operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
void MatchContextDeleter::operator()(pcre2_match_context* context) const noexcept { pcre2_match_context_free(context); }
void JitStackDeleter::operator()(pcre2_jit_stack* stack) const noexcept { pcre2_jit_stack_free(stack); }

std::string errorMessage(int errorCode) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(errorCode, buffer, sizeof buffer);
  // A negative length means the library has no text for this number or the text did not fit the
  // buffer.
  if (length < 0) return "PCRE2 error " + std::to_string(errorCode);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

CompileOutcome compileCode(std::string_view pattern, std::uint32_t options) {
  CompileOutcome outcome;
  PCRE2_SIZE errorOffset = 0;
  outcome.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                   &outcome.errorCode, &errorOffset, nullptr));
  outcome.errorOffset = errorOffset;
  // Success is judged by code being set, since the library stores a nonzero errorCode (100) even
  // then. Lack of memory says nothing about the pattern, so it throws.
  if (!outcome.code && outcome.errorCode == PCRE2_ERROR_HEAP_FAILED) {
    throw AutomationError::outOfMemory();
  }
  return outcome;
}

CodeOwner copyCode(const pcre2_code* code) {
  CodeOwner copy(pcre2_code_copy(code));
  if (!copy) throw AutomationError::outOfMemory();
  return copy;
}

bool jitCompile(pcre2_code* code) noexcept { return pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0; }

std::size_t captureCount(const pcre2_code* code) {
  // The library writes through an untyped pointer, so this must be exactly 32 bits wide. "(a)(b)"
  // gives 2: the whole match is not counted.
  std::uint32_t count = 0;
  const int result = pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
  if (result != 0) {
    throw AutomationError::failure("pcre2_pattern_info: " + errorMessage(result));
  }
  return count;
}

// Zero can also mean that the library worked out no minimum.
std::size_t minimumLength(const pcre2_code* code) {
  std::uint32_t length = 0;
  const int result = pcre2_pattern_info(code, PCRE2_INFO_MINLENGTH, &length);
  if (result != 0) {
    throw AutomationError::failure("pcre2_pattern_info: " + errorMessage(result));
  }
  return length;
}

MatchDataOwner createMatchData(const pcre2_code* code) {
  MatchDataOwner data(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!data) throw AutomationError::outOfMemory();
  return data;
}

// With fewer pairs than a match sets, the match still succeeds but returns 0.
MatchDataOwner createMatchData(std::uint32_t pairs) {
  MatchDataOwner data(pcre2_match_data_create(pairs, nullptr));
  if (!data) throw AutomationError::outOfMemory();
  return data;
}

MatchContextOwner createMatchContext(const MatchLimits& limits) {
  MatchContextOwner context(pcre2_match_context_create(nullptr));
  if (!context) throw AutomationError::outOfMemory();
  setMatchLimits(context.get(), limits);
  return context;
}

void setMatchLimits(pcre2_match_context* context, const MatchLimits& limits) noexcept {
  // The setters only store a value; they cannot fail.
  pcre2_set_match_limit(context, limits.match);
  pcre2_set_depth_limit(context, limits.depth);
  pcre2_set_heap_limit(context, limits.heapKiB);
}

JitStackOwner createJitStack(pcre2_match_context* context, std::size_t startSize, std::size_t maxSize) {
  JitStackOwner stack(pcre2_jit_stack_create(startSize, maxSize, nullptr));
  if (!stack) throw AutomationError::outOfMemory();
  // The context keeps only a pointer, so the returned owner must outlive every match under it.
  pcre2_jit_stack_assign(context, nullptr, stack.get());
  return stack;
}

std::span<const PCRE2_SIZE> ovector(pcre2_match_data* data) noexcept {
  // One group makes two pairs, hence four entries; group n is at 2n and 2n + 1.
  return {pcre2_get_ovector_pointer(data), 2 * std::size_t{pcre2_get_ovector_count(data)}};
}

int matchCode(const pcre2_code* code, std::string_view subject, std::size_t startOffset, std::uint32_t options,
              pcre2_match_data* data, pcre2_match_context* context) noexcept {
  // An empty view may carry a null pointer, which the library refuses even
  // with a length of zero.
  const char* text = subject.data() != nullptr ? subject.data() : "";
  // The whole subject is passed with startOffset, not a cut view, so lookbehinds and "\b" see the
  // preceding text and offsets count from the subject's start.
  return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), startOffset, options, data, context);
}

int jitMatchCode(const pcre2_code* code, std::string_view subject, std::size_t startOffset, pcre2_match_data* data,
                 pcre2_match_context* context) noexcept {
  const char* text = subject.data() != nullptr ? subject.data() : "";
  // Options are fixed at 0; a search needing any must use matchCode.
  return pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), startOffset, 0, data, context);
}

}  // namespace tevrak::regex
