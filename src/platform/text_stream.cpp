/*
 * Holds bytes in memory and gives them back as text in a chosen charset, with its members called
 * by name through a dispatch table. The usual path is Open, Write as binary, Position back to 0,
 * Type to text, then ReadText. Writing and reading share one position, which stays between 0 and
 * the number of bytes held. Type, Mode and Charset can be set while the stream is closed, and they
 * outlive Close.
 */
#include "platform/text_stream.h"

#include <algorithm>

#include "automation/dispatch_table.h"
#include "automation/result_budget.h"
#include "automation/variant_coerce.h"
#include "platform/text_decoder.h"

namespace tevrak::platform {

using automation::AutomationError;
using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;
using automation::Variant;
namespace code = automation::code;

namespace {

constexpr const char* kArgumentsText =
    "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another";

// Reports a bad value, while notAllowed reports a call that the stream's present state or type
// rules out. Both return the error, so the caller writes the throw.
AutomationError argumentsError(const std::string& detail) {
  return AutomationError::withCode(code::kStreamArguments, std::string(kArgumentsText) + ": " + detail);
}

AutomationError notAllowed(const std::string& detail) {
  return AutomationError::withCode(code::kStreamOperationNotAllowed,
                                   "Operation is not allowed in this context: " + detail);
}

}  // namespace

void TextStream::requireOpen() const {
  if (!open_)
    throw AutomationError::withCode(code::kStreamNotOpen, "Operation is not allowed when the object is closed");
}

void TextStream::open() {
  if (open_) throw notAllowed("the stream is already open");
  open_ = true;
  bytes_ = Variant();
  position_ = 0;
}

void TextStream::close() {
  // A second Close in a row fails here, because the first one cleared open_.
  requireOpen();
  open_ = false;
  bytes_ = Variant();
  position_ = 0;
}

// On an open stream away from position 0 even setting the same type again fails.
void TextStream::setType(std::int16_t type) {
  if (type != 1 && type != 2) throw argumentsError("Type must be 1 or 2");
  // The stream changes how it reads only at its first byte.
  if (open_ && position_ != 0) throw notAllowed("Type can change only at position 0");
  type_ = static_cast<StreamType>(type);
}

// Overwrites from the position and grows the array only when the data runs past its end: 3 bytes
// written at position 2 of 4 give 5 bytes and leave the position at 5. A refused write changes
// neither bytes_ nor position_.
void TextStream::write(const Variant& buffer) {
  requireOpen();
  if (type_ != StreamType::Binary) throw notAllowed("Write needs a stream of Type 1; use WriteText for text");
  if (buffer.kind() != automation::VariantKind::Bytes) throw argumentsError("Write needs a byte array");
  const std::span<const std::uint8_t> data = buffer.asBytes();
  const std::span<const std::uint8_t> held = bytes();
  // With no bytes held the position must be 0, so the new array can be taken whole.
  if (held.empty()) {
    bytes_ = buffer.target();
  } else {
    automation::checkResultSize(std::max(held.size(), position_ + data.size()), "the bytes of the stream");
    // The join needs storage of its own: the held array may still be the writer's variable, and
    // data may even view that same array.
    std::string joined(reinterpret_cast<const char*>(held.data()), held.size());
    if (position_ + data.size() > joined.size()) joined.resize(position_ + data.size());
    std::copy(data.begin(), data.end(), joined.begin() + static_cast<std::ptrdiff_t>(position_));
    bytes_ = Variant::bytes(std::move(joined));
  }
  position_ += data.size();
}

// The view is good only until bytes_ is replaced. An Empty variant, as after open(), gives an
// empty view.
std::span<const std::uint8_t> TextStream::bytes() const {
  if (bytes_.isEmpty()) return {};
  return bytes_.asBytes();
}

void TextStream::setPosition(std::int64_t position) {
  requireOpen();
  // The end itself is a valid position: with 2 bytes held, 0 to 2 pass and 3 fails. readText
  // relies on this bound for its subspan.
  if (position < 0 || static_cast<std::size_t>(position) > bytes().size())
    throw argumentsError("Position " + std::to_string(position) + " is outside the stream");
  position_ = static_cast<std::size_t>(position);
}

std::size_t TextStream::position() const {
  requireOpen();
  return position_;
}

std::size_t TextStream::size() const {
  requireOpen();
  return bytes().size();
}

void TextStream::setCharset(const std::string& name) {
  // The lookup comes first, so an unknown name leaves the old charset in force.
  std::optional<Encoding> encoding = encodingForCharsetName(name);
  if (!encoding) throw argumentsError("\"" + name + "\" is not a known character set");
  encoding_ = *encoding;
  charsetName_ = name;
}

std::string TextStream::readText() {
  requireOpen();
  if (type_ != StreamType::Text) throw notAllowed("ReadText needs a stream of Type 2");
  const std::span<const std::uint8_t> rest = bytes().subspan(position_);
  std::string text = decodeText(rest, encoding_);
  // Checked before the position moves, so text over the budget can be read again from the same
  // place, for example in another charset.
  automation::checkResultSize(text.size(), "the text of ReadText");
  position_ += rest.size();
  return text;
}

namespace {

using Arguments = std::span<Variant>;

std::int16_t asSmallInteger(const Variant& value) {
  std::int64_t number = value.asInt64();
  // Without this test the cast would wrap: 65537 would become 1 and pass for a valid Type.
  if (number < INT16_MIN || number > INT16_MAX) throw argumentsError("value out of range");
  return static_cast<std::int16_t>(number);
}

Variant asCount(std::size_t value) { return Variant::number(static_cast<double>(value)); }

}  // namespace

const DispatchTable<TextStream>& TextStream::dispatchTable() {
  static constexpr DispatchMember<TextStream> kMembers[] = {
      {"Type", 1, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       [](TextStream& self, InvokeKind kind, Arguments a) {
         if (kind != InvokeKind::PropertyPut) return Variant::int16(static_cast<std::int16_t>(self.type()));
         self.setType(asSmallInteger(a[0]));
         return Variant();
       }},
      {"Mode", 2, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       [](TextStream& self, InvokeKind kind, Arguments a) {
         if (kind != InvokeKind::PropertyPut) return Variant::int16(self.mode());
         self.setMode(asSmallInteger(a[0]));
         return Variant();
       }},
      // Open may name a source and options; the in-memory stream takes none.
      {"Open", 3, InvokeKind::Method, 0,
       [](TextStream& self, InvokeKind, Arguments a) {
         // An argument that is passed but Empty counts as left out.
         for (const Variant& argument : a) {
           if (!argument.isEmpty()) throw argumentsError("only an in-memory stream can be opened");
         }
         self.open();
         return Variant();
       },
       5},
      {"Write", 4, InvokeKind::Method, 1,
       [](TextStream& self, InvokeKind, Arguments a) {
         self.write(a[0]);
         return Variant();
       }},
      {"Position", 5, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       [](TextStream& self, InvokeKind kind, Arguments a) {
         if (kind != InvokeKind::PropertyPut) return asCount(self.position());
         self.setPosition(a[0].asInt64());
         return Variant();
       }},
      {"Charset", 6, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       [](TextStream& self, InvokeKind kind, Arguments a) {
         if (kind != InvokeKind::PropertyPut) return Variant(self.charset());
         self.setCharset(automation::toText(a[0]));
         return Variant();
       }},
      // ReadText reads everything that is left (its count -1, the default).
      {"ReadText", 7, InvokeKind::Method, 0,
       [](TextStream& self, InvokeKind, Arguments a) {
         // Left out, Empty and -1 all mean the rest of the stream; a count such as 10 is refused
         // rather than answered with too much text.
         if (!a.empty() && !a[0].isEmpty() && a[0].asInt64() != -1)
           throw AutomationError::notImplemented("ReadText of part of a stream");
         return Variant(self.readText());
       },
       1},
      {"Close", 8, InvokeKind::Method, 0,
       [](TextStream& self, InvokeKind, Arguments) {
         self.close();
         return Variant();
       }},
      {"Size", 9, InvokeKind::PropertyGet, 0,
       [](TextStream& self, InvokeKind, Arguments) { return asCount(self.size()); }},
  };
  // Built once, on the first call, and shared by all streams.
  static const DispatchTable<TextStream> kTable{kMembers};
  return kTable;
}

}  // namespace tevrak::platform
