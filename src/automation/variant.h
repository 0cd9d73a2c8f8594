// Variant: the automation dynamic value. Every argument and result at an
// object's boundary is one. Strings hold valid UTF-8. Strings and byte
// arrays are immutable once made and shared between copies, so passing a
// whole page from object to object costs no copy of its text. A Reference variant
// points at the caller's variable: reads go through it, and write() stores
// into it, so that a callee can hand a value back to its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/export.h"
#include "automation/ref.h"
#include "automation/variant_array.h"

namespace tevrak::automation {

class IDispatch;

using ByteArray = std::vector<std::uint8_t>;

enum class VariantKind { Empty, Int16, Int32, Double, Boolean, String, Bytes, Array, Object, Reference };

class TEVRAK_EXPORT Variant {
 public:
  Variant() noexcept;
  Variant(std::string text);
  Variant(std::string_view text);
  Variant(const char* text);
  Variant(ByteArray bytes);
  // A byte array of exactly these bytes, kept without a copy.
  static Variant bytes(std::string data);
  // A string over the very bytes of the byte array `bytes`, shared with it
  // rather than copied; the bytes must be valid UTF-8.
  static Variant textSharingBytes(const Variant& bytes);
  Variant(VariantArray array);
  Variant(Ref<IDispatch> object);

  static Variant int16(std::int16_t value);
  static Variant int32(std::int32_t value);
  static Variant number(double value);
  static Variant boolean(bool value);
  // A by-reference variant to target, which must outlive it.
  static Variant reference(Variant& target) noexcept;

  Variant(const Variant&);
  Variant(Variant&&) noexcept;
  Variant& operator=(const Variant&);
  Variant& operator=(Variant&&) noexcept;
  ~Variant();

  // The kind of this variant itself (Reference for a by-reference one).
  VariantKind ownKind() const noexcept;
  // The kind of the value, read through a reference.
  VariantKind kind() const noexcept { return target().ownKind(); }
  bool isEmpty() const noexcept { return kind() == VariantKind::Empty; }
  bool isNumeric() const noexcept;

  // The variable that holds the value: the referred variable for a
  // by-reference variant, else this one.
  const Variant& target() const noexcept;
  Variant& target() noexcept;
  // Stores value into target(), so a caller's variable sees it.
  void write(Variant value);

  // Exact accessors: each throws the type-mismatch error for another kind.
  std::int16_t asInt16() const;
  bool asBoolean() const;
  const std::string& asString() const;
  std::span<const std::uint8_t> asBytes() const;
  // The same, shared: the text stays alive as long as the pointer does.
  std::shared_ptr<const std::string> sharedString() const;
  const VariantArray& asArray() const;
  VariantArray& asArray();
  // Null when Empty; throws the object-required error for other kinds.
  Ref<IDispatch> asObject() const;

  // Any numeric kind (and Boolean, as -1 or 0) widened; throws otherwise.
  double asDouble() const;
  std::int64_t asInt64() const;

 private:
  using SharedText = std::shared_ptr<const std::string>;
  // Bytes are kept as chars, so that a string can share them.
  struct ByteStorage {
    std::string data;
  };
  using SharedBytes = std::shared_ptr<const ByteStorage>;
  using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, double, bool, SharedText, SharedBytes,
                               VariantArray, Ref<IDispatch>, Variant*>;
  explicit Variant(Storage storage);

  Storage storage_;
};

}  // namespace tevrak::automation

// Object variants hold dispatch interfaces; every user of Variant needs the
// complete interface to copy or release one.
#include "automation/dispatch.h"  // IWYU pragma: export
