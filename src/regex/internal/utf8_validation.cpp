#include "utf8_validation.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tevrak::regex {

namespace {

bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// The length of the valid sequence at the front of rest (whose first byte is
// not ASCII), or 0 when it is not valid. The second byte's range excludes the
// overlong forms, the surrogates and the values above U+10FFFF.
std::size_t sequenceLength(const unsigned char* rest, std::size_t left) noexcept {
  const unsigned char lead = rest[0];
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && isContinuation(rest[1]) ? 2 : 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || rest[1] < low || rest[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(rest[k])) return 0;
  }
  return length;
}

bool isValidScalar(const unsigned char* bytes, std::size_t size) noexcept {
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(bytes + i, size - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

#if defined(__x86_64__)

// Sixteen bytes at a time, after the lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021): each
// pair of neighbouring bytes is classified by three table lookups on their
// nibbles, whose AND is non-zero exactly for a forbidden pair (a lead byte
// without its continuation, a stray continuation, an overlong form, a
// surrogate, a value above U+10FFFF); a third or fourth byte of a sequence
// is then checked against the lead two and three bytes before it.
namespace lookup {

constexpr std::uint8_t kTooShort = 1 << 0;   // lead or ASCII, then a lead
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 then 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 then 90..BF, or F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED then A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0 or C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 then 80..8F
constexpr std::uint8_t kTwoContinuations = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

__attribute__((target("ssse3"))) inline __m128i table(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                                       std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
                                                       std::uint8_t b6, std::uint8_t b7, std::uint8_t b8,
                                                       std::uint8_t b9, std::uint8_t b10, std::uint8_t b11,
                                                       std::uint8_t b12, std::uint8_t b13, std::uint8_t b14,
                                                       std::uint8_t b15) {
  return _mm_setr_epi8(static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                       static_cast<char>(b4), static_cast<char>(b5), static_cast<char>(b6), static_cast<char>(b7),
                       static_cast<char>(b8), static_cast<char>(b9), static_cast<char>(b10), static_cast<char>(b11),
                       static_cast<char>(b12), static_cast<char>(b13), static_cast<char>(b14),
                       static_cast<char>(b15));
}

struct Tables {
  __m128i firstHigh;
  __m128i firstLow;
  __m128i secondHigh;
};

__attribute__((target("ssse3"))) Tables makeTables() {
  constexpr std::uint8_t kLargeRow = kCarry | kTooLarge | kTooLarge1000;
  return Tables{
      table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoContinuations,
            kTwoContinuations, kTwoContinuations, kTwoContinuations, kTooShort | kOverlong2, kTooShort,
            kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
      table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
            kLargeRow, kLargeRow, kLargeRow, kLargeRow, kLargeRow, kLargeRow, kLargeRow, kLargeRow,
            kLargeRow | kSurrogate, kLargeRow, kLargeRow),
      table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
            kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
            kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
            kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
            kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort,
            kTooShort),
  };
}

__attribute__((target("ssse3"))) inline __m128i highNibbles(__m128i bytes) {
  return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}

// The faults of block, whose sixteen bytes follow those of previous.
__attribute__((target("ssse3"))) inline __m128i blockErrors(const Tables& tables, __m128i block, __m128i previous) {
  const __m128i previous1 = _mm_alignr_epi8(block, previous, 15);
  const __m128i previous2 = _mm_alignr_epi8(block, previous, 14);
  const __m128i previous3 = _mm_alignr_epi8(block, previous, 13);
  const __m128i special =
      _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(tables.firstHigh, highNibbles(previous1)),
                                  _mm_shuffle_epi8(tables.firstLow, _mm_and_si128(previous1, _mm_set1_epi8(0x0F)))),
                    _mm_shuffle_epi8(tables.secondHigh, highNibbles(block)));
  // Only a byte two after E0..FF or three after F0..FF keeps its high bit.
  const __m128i third = _mm_subs_epu8(previous2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(previous3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(mustContinue, special);
}

__attribute__((target("ssse3"))) bool isValid(const unsigned char* bytes, std::size_t size) noexcept {
  static const Tables tables = makeTables();
  __m128i previous = _mm_setzero_si128();
  __m128i errors = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // An ASCII block can only be wrong for a sequence the block before left
    // open, which the next check with a fault-free block catches as well.
    if (_mm_movemask_epi8(block) == 0 && _mm_movemask_epi8(previous) == 0) {
      previous = block;
      continue;
    }
    errors = _mm_or_si128(errors, blockErrors(tables, block, previous));
    previous = block;
  }
  // The rest, padded with zero bytes: a sequence cut off by the end is then
  // a lead byte followed by ASCII, which the tables reject.
  alignas(16) unsigned char last[16] = {};
  if (size > i) std::memcpy(last, bytes + i, size - i);
  errors = _mm_or_si128(errors, blockErrors(tables, _mm_load_si128(reinterpret_cast<const __m128i*>(last)), previous));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace lookup

bool hasSsse3() noexcept {
  static const bool supported = __builtin_cpu_supports("ssse3");
  return supported;
}

#endif

}  // namespace

bool isValidUtf8(std::string_view text) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if defined(__x86_64__)
  if (hasSsse3()) return lookup::isValid(bytes, text.size());
#endif
  return isValidScalar(bytes, text.size());
}

}  // namespace tevrak::regex
