// The PCRE2 calls this engine makes, each wrapped once: owners for the
// library's objects and functions that report failures in the library's own
// words.
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tevrak::regex {

struct CodeDeleter {
  void operator()(pcre2_code* code) const noexcept;
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const noexcept;
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const noexcept;
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* stack) const noexcept;
};

using CodeOwner = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataOwner = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContextOwner = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;
using JitStackOwner = std::unique_ptr<pcre2_jit_stack, JitStackDeleter>;

// The library's text for an error number, compile-time or match-time.
std::string errorMessage(int errorCode);

// pcre2_compile. A pattern the library rejects is an ordinary outcome here:
// code is empty and errorCode / errorOffset (in bytes of pattern) say why.
struct CompileOutcome {
  CodeOwner code;
  int errorCode = 0;
  std::size_t errorOffset = 0;
};
CompileOutcome compileCode(std::string_view pattern, std::uint32_t options);

// pcre2_code_copy: an independent copy of code (without machine code).
// Throws on allocation failure.
CodeOwner copyCode(const pcre2_code* code);

// pcre2_jit_compile for complete matches. Returns false when the JIT cannot
// take the pattern (or is not built in); matching then uses the interpreter.
bool jitCompile(pcre2_code* code) noexcept;

// pcre2_pattern_info(PCRE2_INFO_CAPTURECOUNT).
std::size_t captureCount(const pcre2_code* code);

// pcre2_pattern_info(PCRE2_INFO_MINLENGTH): no match is shorter, in
// characters, so none fits in fewer bytes either.
std::size_t minimumLength(const pcre2_code* code);

// Match data with room for every group of code. Throws on allocation failure.
MatchDataOwner createMatchData(const pcre2_code* code);
// Match data with room for pairs offset pairs (whole match included).
MatchDataOwner createMatchData(std::uint32_t pairs);

// A match context with the given limits (depth and heap bind only the
// interpreter; heap is in KiB). Throws on allocation failure.
struct MatchLimits {
  std::uint32_t match = 0;
  std::uint32_t depth = 0;
  std::uint32_t heapKiB = 0;
};
MatchContextOwner createMatchContext(const MatchLimits& limits);
// Sets new limits on an existing context.
void setMatchLimits(pcre2_match_context* context, const MatchLimits& limits) noexcept;

// A JIT stack growing from startSize up to maxSize bytes, made the one that
// matches under context use. Throws on allocation failure.
JitStackOwner createJitStack(pcre2_match_context* context, std::size_t startSize, std::size_t maxSize);

// The offset pairs of data (pcre2_get_ovector_pointer / _count): pair 0 is
// the whole match, pair n group n; PCRE2_UNSET marks a group that took no part.
std::span<const PCRE2_SIZE> ovector(pcre2_match_data* data) noexcept;

// pcre2_match. Returns the library's result: the number of pairs set, or a
// negative error number (PCRE2_ERROR_NOMATCH when there is no match).
int matchCode(const pcre2_code* code, std::string_view subject, std::size_t startOffset, std::uint32_t options,
              pcre2_match_data* data, pcre2_match_context* context) noexcept;

// pcre2_jit_match, for a JIT-compiled code and a subject already known to be
// valid UTF-8 (it checks neither). Results as matchCode's.
int jitMatchCode(const pcre2_code* code, std::string_view subject, std::size_t startOffset, pcre2_match_data* data,
                 pcre2_match_context* context) noexcept;

}  // namespace tevrak::regex
