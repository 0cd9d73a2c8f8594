// Calling an object's members by name, as a script does. Each call looks the
// name up, invokes it, and turns a failed status into an AutomationError
// with the object's own code and description. Arguments are passed as given;
// pass Variant::reference(x) where the member may write back into x.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "automation/dispatch.h"
#include "automation/error_info.h"

namespace tevrak::automation {

// Throws the object-not-set error for a null object.
TEVRAK_EXPORT Variant invokeByName(IDispatch* object, std::string_view name, InvokeKind kind,
                                   std::span<Variant> arguments);

template <typename... Args>
Variant callMethod(const Ref<IDispatch>& object, std::string_view name, Args&&... args) {
  std::array<Variant, sizeof...(Args)> arguments{Variant(std::forward<Args>(args))...};
  return invokeByName(object.get(), name, InvokeKind::Method | InvokeKind::PropertyGet, arguments);
}

template <typename... Args>
Variant getProperty(const Ref<IDispatch>& object, std::string_view name, Args&&... args) {
  std::array<Variant, sizeof...(Args)> arguments{Variant(std::forward<Args>(args))...};
  return invokeByName(object.get(), name, InvokeKind::PropertyGet, arguments);
}

inline void putProperty(const Ref<IDispatch>& object, std::string_view name, Variant value) {
  std::array<Variant, 1> arguments{std::move(value)};
  invokeByName(object.get(), name, InvokeKind::PropertyPut, arguments);
}

}  // namespace tevrak::automation
