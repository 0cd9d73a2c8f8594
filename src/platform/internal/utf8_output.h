// Utf8Output: the growing UTF-8 text that a decoder writes into. Decoders
// reserve once for the whole input and then append code points; the buffer
// still grows on its own if an estimate was short, so no decoder can write
// past it.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace tevrak::platform::internal {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Writes the UTF-8 form of `codePoint` (a Unicode scalar value) at `out`,
// which must have room for four bytes; returns the end of what it wrote.
inline char* writeUtf8(char* out, char32_t codePoint) noexcept {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return out + 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return out + 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return out + 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return out + 4;
}

class Utf8Output {
 public:
  // Makes room for `bytes` more bytes of output at once.
  void reserve(std::size_t bytes) {
    if (buffer_.size() - length_ < bytes) buffer_.resize(length_ + bytes);
  }

  void appendAscii(unsigned char byte) {
    ensureRoom(1);
    buffer_[length_++] = static_cast<char>(byte);
  }

  // `codePoint` must be a Unicode scalar value (no surrogates).
  void append(char32_t codePoint) {
    // Room for this code point's bytes only: a decoder that reserved the
    // exact size must not find the last one short.
    ensureRoom(codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4);
    length_ = static_cast<std::size_t>(writeUtf8(buffer_.data() + length_, codePoint) - buffer_.data());
  }

  void appendReplacement() { append(kReplacementCharacter); }

  // Bytes that are already UTF-8 (a run that a validator has checked).
  void appendUtf8(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return;  // memcpy must not see the null data of an empty span
    if (length_ == 0 && buffer_.size() < bytes.size()) {
      // The whole text at once (a body valid throughout): one copy, without
      // first filling the room with zeros.
      buffer_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      length_ = bytes.size();
      return;
    }
    ensureRoom(bytes.size());
    std::memcpy(buffer_.data() + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
  }

  // For a decoder's inner loop: room for `bytes` more bytes, to be written
  // through the pointer returned and then taken in with commitUpTo(). When
  // the text's own room is short of this worst case, the claim is served
  // from a small scratch buffer, and only what was really written is then
  // taken in: a decoder that reserved the exact size at the start never
  // grows the text (growing a string doubles its room and copies it).
  char* claim(std::size_t bytes) {
    if (buffer_.size() - length_ >= bytes) {
      claimedScratch_ = false;
      return buffer_.data() + length_;
    }
    if (scratch_.size() < bytes) scratch_.resize(bytes);
    claimedScratch_ = true;
    return scratch_.data();
  }
  void commitUpTo(const char* end) {
    if (!claimedScratch_) {
      length_ = static_cast<std::size_t>(end - buffer_.data());
      return;
    }
    claimedScratch_ = false;
    const auto written = static_cast<std::size_t>(end - scratch_.data());
    ensureRoom(written);
    std::memcpy(buffer_.data() + length_, scratch_.data(), written);
    length_ += written;
  }

  // The unused room after the text, for a writer that fills it directly
  // (iconv); commit() then takes in what it wrote.
  std::span<char> spare() noexcept { return {buffer_.data() + length_, buffer_.size() - length_}; }
  void commit(std::size_t bytes) noexcept { length_ += bytes; }

  // At least doubles the spare room, for a writer that found it too small.
  void grow() { buffer_.resize(buffer_.size() * 2 + 64); }

  std::size_t size() const noexcept { return length_; }

  // Hands the text over; the output is empty afterwards.
  std::string take() {
    buffer_.resize(length_);
    length_ = 0;
    return std::move(buffer_);
  }

 private:
  void ensureRoom(std::size_t bytes) {
    if (buffer_.size() - length_ < bytes) buffer_.resize(buffer_.size() * 2 + bytes + 64);
  }

  std::string buffer_;
  std::size_t length_ = 0;
  std::string scratch_;
  bool claimedScratch_ = false;
};

}  // namespace tevrak::platform::internal
