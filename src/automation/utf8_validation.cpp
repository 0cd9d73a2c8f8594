#include "automation/utf8_validation.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tevrak::automation {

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

// Thirty-two bytes at a time, after the lookup method of Keiser and Lemire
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
constexpr std::uint8_t kLargeRow = kCarry | kTooLarge | kTooLarge1000;

using Table = std::uint8_t[16];

// By the high nibble of the first byte of a pair.
constexpr Table kFirstHigh = {kTooLong,
                              kTooLong,
                              kTooLong,
                              kTooLong,
                              kTooLong,
                              kTooLong,
                              kTooLong,
                              kTooLong,
                              kTwoContinuations,
                              kTwoContinuations,
                              kTwoContinuations,
                              kTwoContinuations,
                              kTooShort | kOverlong2,
                              kTooShort,
                              kTooShort | kOverlong3 | kSurrogate,
                              kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
// By its low nibble.
constexpr Table kFirstLow = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                             kCarry | kOverlong2,
                             kCarry,
                             kCarry,
                             kCarry | kTooLarge,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow,
                             kLargeRow | kSurrogate,
                             kLargeRow,
                             kLargeRow};
// By the high nibble of the second byte.
constexpr Table kSecondHigh = {kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
                               kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
                               kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
                               kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
                               kTooShort,
                               kTooShort,
                               kTooShort,
                               kTooShort};

__attribute__((target("avx2"))) inline __m256i broadcast(const Table& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

__attribute__((target("avx2"))) inline __m256i highNibbles(__m256i bytes) {
  return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// block shifted by n bytes, with the last n bytes of previous in front.
template <int n>
__attribute__((target("avx2"))) inline __m256i shifted(__m256i block, __m256i previous) {
  return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(previous, block, 0x21), 16 - n);
}

// The faults of block, whose 32 bytes follow those of previous.
__attribute__((target("avx2"))) inline __m256i blockErrors(__m256i block, __m256i previous) {
  const __m256i previous1 = shifted<1>(block, previous);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(broadcast(kFirstHigh), highNibbles(previous1)),
                       _mm256_shuffle_epi8(broadcast(kFirstLow), _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)))),
      _mm256_shuffle_epi8(broadcast(kSecondHigh), highNibbles(block)));
  // Only a byte two after E0..FF or three after F0..FF keeps its high bit.
  const __m256i third = _mm256_subs_epu8(shifted<2>(block, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth =
      _mm256_subs_epu8(shifted<3>(block, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i mustContinue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(mustContinue, special);
}

__attribute__((target("avx2"))) bool isValid(const unsigned char* bytes, std::size_t size) noexcept {
  __m256i previous = _mm256_setzero_si256();
  __m256i errors = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    // An ASCII block after an ASCII block holds no fault; after any other
    // block it may end a sequence that block left open.
    if (_mm256_movemask_epi8(_mm256_or_si256(block, previous)) != 0) {
      errors = _mm256_or_si256(errors, blockErrors(block, previous));
    }
    previous = block;
  }
  // The rest, padded with zero bytes: a sequence cut off by the end is then
  // a lead byte followed by ASCII, which the tables reject.
  alignas(32) unsigned char last[32] = {};
  if (size > i) std::memcpy(last, bytes + i, size - i);
  errors = _mm256_or_si256(errors, blockErrors(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)), previous));
  return _mm256_testz_si256(errors, errors) != 0;
}

}  // namespace lookup

bool hasAvx2() noexcept {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

#endif

}  // namespace

bool isValidUtf8(std::string_view text) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if defined(__x86_64__)
  if (hasAvx2()) return lookup::isValid(bytes, text.size());
#endif
  return isValidScalar(bytes, text.size());
}

}  // namespace tevrak::automation
