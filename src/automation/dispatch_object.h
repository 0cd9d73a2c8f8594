// DispatchObject<Self, Interfaces...>: an object whose IDispatch members come
// from its DispatchTable. Self declares
//   static const DispatchTable<Self>& dispatchTable();
// and writes only its own members.
#pragma once

#include "automation/dispatch_table.h"
#include "automation/implements.h"

namespace tevrak::automation {

template <typename Self, typename Interface = IDispatch, typename... More>
class DispatchObject : public Implements<Self, Interface, More...> {
 public:
  HResult getIdOfName(std::string_view name, DispId* id) noexcept override {
    return Self::dispatchTable().getIdOfName(name, id);
  }
  HResult invoke(DispId id, InvokeKind kind, std::span<Variant> arguments, Variant* result) noexcept override {
    return Self::dispatchTable().invoke(static_cast<Self&>(*this), id, kind, arguments, result);
  }

 protected:
  using Implements<Self, Interface, More...>::Implements;
};

}  // namespace tevrak::automation
