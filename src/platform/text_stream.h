// TextStream: the stream object that turns bytes into text in a named
// charset. Members by name: Type (1 bytes, 2 text), Mode, Open, Write(bytes),
// Position, Size, Charset, ReadText, Close. Charset names are the WHATWG
// encoding labels (any ASCII case, surrounding white space ignored), also
// written in quotes or followed by ";" and parameters; any other name fails
// at Charset with an error that names it. Bytes that are invalid in the
// charset become U+FFFD, as the standard's decoders do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/dispatch_object.h"
#include "automation/module_count.h"
#include "platform/encoding.h"

namespace tevrak::platform {

class TextStream final : public automation::DispatchObject<TextStream> {
 public:
  enum class StreamType : std::int16_t { Binary = 1, Text = 2 };

  explicit TextStream(automation::ModuleCount& module) : DispatchObject(module) {}

  static const automation::DispatchTable<TextStream>& dispatchTable();

  void open();
  void close();
  void setType(std::int16_t type);
  StreamType type() const noexcept { return type_; }
  void setMode(std::int16_t mode) noexcept { mode_ = mode; }
  std::int16_t mode() const noexcept { return mode_; }
  void write(const automation::Variant& buffer);
  void setPosition(std::int64_t position);
  std::size_t position() const;
  std::size_t size() const;
  void setCharset(const std::string& name);
  const std::string& charset() const noexcept { return charsetName_; }
  std::string readText();

 private:
  void requireOpen() const;
  std::span<const std::uint8_t> bytes() const;

  bool open_ = false;
  StreamType type_ = StreamType::Binary;
  std::int16_t mode_ = 0;
  // A byte array variant: what was written, shared with the writer's own
  // variable when the stream was empty (a page body is not copied), and
  // replaced by a fresh array on any later write.
  automation::Variant bytes_;
  std::size_t position_ = 0;
  // The stream's own default charset is "Unicode": UTF-16, little end first.
  std::string charsetName_ = "Unicode";
  Encoding encoding_ = Encoding::Utf16Le;
};

}  // namespace tevrak::platform
