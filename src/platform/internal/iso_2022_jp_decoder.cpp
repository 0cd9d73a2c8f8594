#include <optional>

#include "code_point_index.h"
#include "decoders.h"

namespace tevrak::platform::internal {
namespace {

constexpr std::uint8_t kEscape = 0x1B;

enum class State { Ascii, Roman, Katakana, LeadByte, TrailByte, EscapeStart, Escape };

// The character set that an escape sequence ESC `first` `second` selects.
std::optional<State> designatedState(std::uint8_t first, std::uint8_t second) noexcept {
  if (first == '(' && second == 'B') return State::Ascii;
  if (first == '(' && second == 'J') return State::Roman;
  if (first == '(' && second == 'I') return State::Katakana;
  if (first == '$' && (second == '@' || second == 'B')) return State::LeadByte;
  return std::nullopt;
}

// The decoder reads one byte, or the end of the input, at a time. Where a
// byte must be read again in another state the position simply stays.
class Iso2022JpReader {
 public:
  Iso2022JpReader(Bytes bytes, Utf8Output& output) : bytes_(bytes), output_(output) {}

  void run() {
    while (step()) {
    }
  }

 private:
  // One byte in the current state; false once the end has been read.
  bool step() {
    const bool atEnd = position_ == bytes_.size();
    const std::uint8_t byte = atEnd ? 0 : bytes_[position_];
    switch (state_) {
      case State::Ascii:
      case State::Roman:
      case State::Katakana:
      case State::LeadByte:
        if (atEnd) return false;
        ++position_;
        if (byte == kEscape) {
          state_ = State::EscapeStart;
        } else {
          outputFlag_ = false;
          readText(byte);
        }
        return true;
      case State::TrailByte:
        readTrail(atEnd, byte);
        return true;
      case State::EscapeStart:
        if (!atEnd && (byte == '$' || byte == '(')) {
          lead_ = byte;
          state_ = State::Escape;
          ++position_;
        } else {
          // The byte after a stray ESC is read again as text.
          failEscape();
        }
        return true;
      case State::Escape:
        readEscape(atEnd, byte);
        return true;
    }
    return false;
  }

  void readText(std::uint8_t byte) {
    const bool plain = byte < 0x80 && byte != 0x0E && byte != 0x0F;
    switch (state_) {
      case State::Ascii:
        plain ? output_.appendAscii(byte) : output_.appendReplacement();
        break;
      case State::Roman:
        if (byte == 0x5C) {
          output_.append(U'\u00A5');
        } else if (byte == 0x7E) {
          output_.append(U'\u203E');
        } else {
          plain ? output_.appendAscii(byte) : output_.appendReplacement();
        }
        break;
      case State::Katakana:
        if (byte >= 0x21 && byte <= 0x5F) {
          output_.append(U'\uFF61' - 0x21 + byte);
        } else {
          output_.appendReplacement();
        }
        break;
      default:  // State::LeadByte
        if (byte >= 0x21 && byte <= 0x7E) {
          lead_ = byte;
          state_ = State::TrailByte;
        } else {
          output_.appendReplacement();
        }
        break;
    }
  }

  void readTrail(bool atEnd, std::uint8_t byte) {
    state_ = State::LeadByte;
    if (atEnd) {
      output_.appendReplacement();
      return;
    }
    ++position_;
    if (byte == kEscape) {
      state_ = State::EscapeStart;
      output_.appendReplacement();
      return;
    }
    char16_t codePoint = 0;
    if (byte >= 0x21 && byte <= 0x7E) codePoint = jis0208_[(lead_ - 0x21u) * 94 + (byte - 0x21u)];
    codePoint != 0 ? output_.append(codePoint) : output_.appendReplacement();
  }

  void readEscape(bool atEnd, std::uint8_t byte) {
    const std::uint8_t first = lead_;
    lead_ = 0;
    if (const auto next = atEnd ? std::nullopt : designatedState(first, byte)) {
      ++position_;
      state_ = *next;
      outputState_ = *next;
      // Two escapes with no text between them are an error.
      if (outputFlag_) output_.appendReplacement();
      outputFlag_ = true;
      return;
    }
    // Not an escape we know: both bytes after ESC are read again as text.
    --position_;
    failEscape();
  }

  void failEscape() {
    outputFlag_ = false;
    state_ = outputState_;
    output_.appendReplacement();
  }

  Bytes bytes_;
  Utf8Output& output_;
  std::span<const char16_t> jis0208_ = jis0208Index();
  std::size_t position_ = 0;
  State state_ = State::Ascii;
  State outputState_ = State::Ascii;
  std::uint8_t lead_ = 0;
  bool outputFlag_ = false;
};

}  // namespace

void decodeIso2022Jp(Bytes bytes, Utf8Output& output) {
  output.reserve(bytes.size() + bytes.size() / 2 + 4);
  Iso2022JpReader(bytes, output).run();
}

}  // namespace tevrak::platform::internal
