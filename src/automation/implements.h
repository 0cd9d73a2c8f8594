// Implements<Self, Interfaces...>: writes queryInterface, addRef and release
// for a class from its list of interfaces (and each interface's Base chain),
// so the class itself writes only its own members. The count starts at 1 for
// the creator: objects are made only through makeObject<T>(), which adopts
// that first reference. An object that a loaded library makes passes the
// library's ModuleCount to the base and counts on it for its whole life, so
// the library is not unloaded while the object's code may still run.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "automation/module_count.h"
#include "automation/ref.h"
#include "automation/unknown.h"

namespace tevrak::automation {

namespace detail {
template <typename I>
constexpr bool interfaceChainHas(const Guid& iid) {
  if (I::kIid == iid) return true;
  if constexpr (requires { typename I::Base; }) return interfaceChainHas<typename I::Base>(iid);
  return false;
}
}  // namespace detail

template <typename Self, typename First, typename... Rest>
class Implements : public First, public Rest... {
 public:
  HResult queryInterface(const Guid& iid, void** object) noexcept override {
    if (!object) return code::kPointer;
    *object = findInterface<First, Rest...>(iid);
    if (!*object) return code::kNoInterface;
    addRef();
    return code::kOk;
  }
  unsigned long addRef() noexcept override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  unsigned long release() noexcept override {
    unsigned long remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) delete static_cast<Self*>(this);
    return remaining;
  }

 protected:
  Implements() = default;
  explicit Implements(ModuleCount& module) noexcept : module_(&module) { module.increment(); }
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;
  virtual ~Implements() {
    if (module_) module_->decrement();
  }

 private:
  template <typename I, typename... More>
  void* findInterface(const Guid& iid) noexcept {
    // IUnknown is answered by the first interface, so that every request
    // for it gives the same pointer (the object's identity).
    if (iid == IUnknown::kIid) return static_cast<IUnknown*>(static_cast<First*>(this));
    if (detail::interfaceChainHas<I>(iid)) return static_cast<I*>(this);
    if constexpr (sizeof...(More) > 0) return findInterface<More...>(iid);
    return nullptr;
  }

  std::atomic<unsigned long> references_{1};
  ModuleCount* module_ = nullptr;  // none for the host's own objects
};

// The only way to create an object of an Implements class.
template <typename T, typename... Args>
[[nodiscard]] Ref<T> makeObject(Args&&... args) {
  return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace tevrak::automation
