// IDispatch: late-bound access to an object's members by name. A caller asks
// for the dispatch id of a name (case-insensitive) and invokes it with its
// arguments in parameter order; an argument may be a by-reference variant,
// through which the member can write a value back. A failure returns its
// code and leaves the description in the thread's error information
// (error_info.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "automation/unknown.h"
#include "automation/variant.h"

namespace tevrak::automation {

using DispId = std::int32_t;

// How a member is invoked; a script call of a bare name asks for both a
// method call and a property read.
enum class InvokeKind : unsigned {
  Method = 1,
  PropertyGet = 2,
  PropertyPut = 4,
};
constexpr InvokeKind operator|(InvokeKind a, InvokeKind b) noexcept {
  return static_cast<InvokeKind>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr InvokeKind operator&(InvokeKind a, InvokeKind b) noexcept {
  return static_cast<InvokeKind>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool allows(InvokeKind requested, InvokeKind member) noexcept {
  return (static_cast<unsigned>(requested) & static_cast<unsigned>(member)) != 0;
}

class IDispatch : public IUnknown {
 public:
  static constexpr Guid kIid = makeGuid("{00020400-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // code::kUnknownName when the object has no member of that name.
  virtual HResult getIdOfName(std::string_view name, DispId* id) noexcept = 0;

  // arguments are in parameter order; for PropertyPut the last one is the
  // value to store. result may be null when the caller wants no value.
  // Fails with code::kMemberNotFound for an unknown id and
  // code::kBadParamCount for the wrong number of arguments.
  virtual HResult invoke(DispId id, InvokeKind kind, std::span<Variant> arguments, Variant* result) noexcept = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace tevrak::automation
