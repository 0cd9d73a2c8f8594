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
    ensureRoom(4);
    char* out = buffer_.data() + length_;
    if (codePoint < 0x80) {
      out[0] = static_cast<char>(codePoint);
      length_ += 1;
    } else if (codePoint < 0x800) {
      out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
      out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
      length_ += 2;
    } else if (codePoint < 0x10000) {
      out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
      out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
      length_ += 3;
    } else {
      out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
      out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
      length_ += 4;
    }
  }

  void appendReplacement() { append(kReplacementCharacter); }

  // Bytes that are already UTF-8 (a run that a validator has checked).
  void appendUtf8(std::span<const unsigned char> bytes) {
    ensureRoom(bytes.size());
    std::memcpy(buffer_.data() + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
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
};

}  // namespace tevrak::platform::internal
