/*
 * Keeps a dynamic value in one tagged storage_ and reads it back by kind; arrays are an optional
 * vector inside it. The typed accessors follow references through target() first, then either
 * demand one exact alternative through exactly() or widen numbers in asDouble(), on which
 * asInt64() builds. Text and bytes sit behind shared pointers to const data, so copies share them,
 * while arrays are copied element by element.
 */
#include "automation/variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "automation/dispatch.h"

namespace tevrak::automation {

// VariantArray ----------------------------------------------------------

VariantArray::VariantArray() = default;
VariantArray::VariantArray(std::vector<Variant> elements) : elements_(std::move(elements)) {}
VariantArray::VariantArray(const VariantArray&) = default;
VariantArray::VariantArray(VariantArray&&) noexcept = default;
VariantArray& VariantArray::operator=(const VariantArray&) = default;
VariantArray& VariantArray::operator=(VariantArray&&) noexcept = default;
VariantArray::~VariantArray() = default;

// An upperBound of -1 gives an array that has bounds but no elements: its upperBound() returns 0 -
// 1 = -1, where the array without bounds throws. With 2 the vector gets three Empty elements.
VariantArray VariantArray::withUpperBound(long upperBound) {
  if (upperBound < -1) throw AutomationError::subscriptOutOfRange();
  return VariantArray(std::vector<Variant>(static_cast<std::size_t>(upperBound + 1)));
}

long VariantArray::lowerBound() const {
  if (!elements_) throw AutomationError::subscriptOutOfRange();
  return 0;
}

long VariantArray::upperBound() const {
  if (!elements_) throw AutomationError::subscriptOutOfRange();
  return static_cast<long>(elements_->size()) - 1;
}

// The missing vector is ruled out before it is dereferenced. The result points into the vector, so
// a later resizePreserving() can invalidate it.
const Variant& VariantArray::at(long index) const {
  if (!elements_ || index < 0 || static_cast<std::size_t>(index) >= elements_->size())
    throw AutomationError::subscriptOutOfRange();
  return (*elements_)[static_cast<std::size_t>(index)];
}

Variant& VariantArray::at(long index) { return const_cast<Variant&>(std::as_const(*this).at(index)); }

// An array without bounds first gets an empty vector, so this call also gives it bounds. Going
// from two elements to upperBound 2 adds one Empty element at index 2.
void VariantArray::resizePreserving(long upperBound) {
  if (upperBound < -1) throw AutomationError::subscriptOutOfRange();
  if (!elements_) elements_.emplace();
  elements_->resize(static_cast<std::size_t>(upperBound + 1));
}

std::size_t VariantArray::size() const noexcept { return elements_ ? elements_->size() : 0; }

const std::vector<Variant>& VariantArray::elements() const noexcept {
  static const std::vector<Variant> kNone;
  return elements_ ? *elements_ : kNone;
}

// Variant -----------------------------------------------------------------

Variant::Variant() noexcept = default;
Variant::Variant(Storage storage) : storage_(std::move(storage)) {}
Variant::Variant(std::string text) : storage_(std::make_shared<const std::string>(std::move(text))) {}
Variant::Variant(std::string_view text) : storage_(std::make_shared<const std::string>(text)) {}
Variant::Variant(const char* text) : storage_(std::make_shared<const std::string>(text)) {}
Variant::Variant(ByteArray bytes)
    : storage_(std::make_shared<const ByteStorage>(ByteStorage{std::string(bytes.begin(), bytes.end())})) {}

Variant Variant::bytes(std::string data) {
  return Variant(Storage(std::make_shared<const ByteStorage>(ByteStorage{std::move(data)})));
}

Variant::Variant(VariantArray array) : storage_(std::move(array)) {}
Variant::Variant(Ref<IDispatch> object) : storage_(std::move(object)) {}
Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::~Variant() = default;

Variant Variant::int16(std::int16_t value) { return Variant(Storage(std::in_place_type<std::int16_t>, value)); }
Variant Variant::int32(std::int32_t value) { return Variant(Storage(std::in_place_type<std::int32_t>, value)); }
Variant Variant::number(double value) { return Variant(Storage(std::in_place_type<double>, value)); }
Variant Variant::boolean(bool value) { return Variant(Storage(std::in_place_type<bool>, value)); }
// The stored address is that of target.target(), so a reference made from a reference points
// straight at the final variable and does not need the one in between to stay alive.
Variant Variant::reference(Variant& target) noexcept {
  Variant result;
  result.storage_.emplace<Variant*>(&target.target());
  return result;
}

// The cast relies on VariantKind listing its values in the same order as the alternatives of
// Storage: index 0 is std::monostate and Empty, index 5 is SharedText and String. Change both
// together.
VariantKind Variant::ownKind() const noexcept { return static_cast<VariantKind>(storage_.index()); }

bool Variant::isNumeric() const noexcept {
  VariantKind k = kind();
  return k == VariantKind::Int16 || k == VariantKind::Int32 || k == VariantKind::Double;
}

// Although reference() skips over existing references, a referred variable can itself be assigned
// a reference later, so the loop follows each link.
const Variant& Variant::target() const noexcept {
  const Variant* current = this;
  while (auto* referred = std::get_if<Variant*>(&current->storage_)) current = *referred;
  return *current;
}

Variant& Variant::target() noexcept { return const_cast<Variant&>(std::as_const(*this).target()); }

void Variant::write(Variant value) {
  // A reference stored into a variable would dangle; store what it refers to.
  Variant copy = value.ownKind() == VariantKind::Reference ? Variant(value.target()) : std::move(value);
  // Assigning to target() rather than to *this keeps a reference bound to its variable and changes
  // only what that variable holds.
  target() = std::move(copy);
}

namespace {
// The result refers into storage, so it is valid only while the variant that owns it keeps that
// value.
template <typename T>
const T& exactly(const Variant& variant, const auto& storage) {
  if (const T* value = std::get_if<T>(&storage)) return *value;
  (void)variant;
  throw AutomationError::typeMismatch();
}
}  // namespace

std::int16_t Variant::asInt16() const { return exactly<std::int16_t>(*this, target().storage_); }
bool Variant::asBoolean() const { return exactly<bool>(*this, target().storage_); }
const std::string& Variant::asString() const { return *exactly<SharedText>(*this, target().storage_); }
// The aliasing constructor of shared_ptr points at the data member but shares ownership of the
// whole ByteStorage, so the text stays valid after the byte-array variant is gone.
Variant Variant::textSharingBytes(const Variant& bytes) {
  const SharedBytes& storage = exactly<SharedBytes>(bytes, bytes.target().storage_);
  return Variant(Storage(SharedText(storage, &storage->data)));
}

std::span<const std::uint8_t> Variant::asBytes() const {
  const std::string& data = exactly<SharedBytes>(*this, target().storage_)->data;
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}
std::shared_ptr<const std::string> Variant::sharedString() const {
  return exactly<SharedText>(*this, target().storage_);
}
const VariantArray& Variant::asArray() const { return exactly<VariantArray>(*this, target().storage_); }
VariantArray& Variant::asArray() { return const_cast<VariantArray&>(std::as_const(*this).asArray()); }

Ref<IDispatch> Variant::asObject() const {
  const Storage& storage = target().storage_;
  if (std::holds_alternative<std::monostate>(storage)) return nullptr;
  if (const auto* object = std::get_if<Ref<IDispatch>>(&storage)) return *object;
  throw AutomationError::objectRequired();
}

double Variant::asDouble() const {
  const Storage& storage = target().storage_;
  switch (target().ownKind()) {
    case VariantKind::Empty:
      return 0;
    case VariantKind::Int16:
      return std::get<std::int16_t>(storage);
    case VariantKind::Int32:
      return std::get<std::int32_t>(storage);
    case VariantKind::Double:
      return std::get<double>(storage);
    case VariantKind::Boolean:
      // True is -1 in automation, not 1, which makes it equal to Int16 -1 in looselyEquals().
      return std::get<bool>(storage) ? -1 : 0;
    // Strings end here too: numeric text such as "12" is not parsed.
    default:
      throw AutomationError::typeMismatch();
  }
}

std::int64_t Variant::asInt64() const {
  // Automation rounds half to even when it narrows a number. The bounds are
  // compared as the exact powers of two: the largest 64-bit integer is not a
  // double, and converting it rounds up to 2^63, which no int64 holds.
  const double value = std::nearbyint(asDouble());
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // NaN needs the isfinite test: it compares false with both limits and would reach the cast,
  // which is undefined for it. The value -2^63 passes, being exactly the smallest int64.
  if (!std::isfinite(value) || value < -kLimit || value >= kLimit)
    throw AutomationError::withCode(code::kTypeMismatch, "Overflow");
  return static_cast<std::int64_t>(value);
}

}  // namespace tevrak::automation
