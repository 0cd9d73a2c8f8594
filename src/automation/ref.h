// Ref<T>: owns one reference to an interface. Copying adds a reference,
// moving does not, destruction releases. adopt() takes over a reference that
// the caller already owns (as an out-parameter hands one out); detach() gives
// the reference away without releasing it.
#pragma once

#include <cstddef>
#include <utility>

#include "automation/automation_error.h"
#include "automation/unknown.h"

namespace tevrak::automation {

template <typename T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // Adds a reference to a pointer that someone else owns.
  explicit Ref(T* pointer) noexcept : pointer_(pointer) {
    if (pointer_) pointer_->addRef();
  }
  Ref(const Ref& other) noexcept : Ref(other.pointer_) {}
  Ref(Ref&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  template <typename U>
  Ref(const Ref<U>& other) noexcept : Ref(static_cast<T*>(other.get())) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~Ref() { reset(); }

  [[nodiscard]] static Ref adopt(T* pointer) noexcept {
    Ref ref;
    ref.pointer_ = pointer;
    return ref;
  }
  [[nodiscard]] T* detach() noexcept { return std::exchange(pointer_, nullptr); }
  void reset() noexcept {
    if (T* old = std::exchange(pointer_, nullptr)) old->release();
  }

  // The address of the pointer for an out-parameter; releases the old one
  // first, so that nothing leaks when the callee overwrites it.
  T** put() noexcept {
    reset();
    return &pointer_;
  }
  void** putVoid() noexcept { return reinterpret_cast<void**>(put()); }

  T* get() const noexcept { return pointer_; }
  T* operator->() const noexcept { return pointer_; }
  T& operator*() const noexcept { return *pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  // Asks for another interface of the same object; empty when unsupported.
  template <typename U>
  [[nodiscard]] Ref<U> tryAs() const noexcept {
    Ref<U> result;
    if (pointer_) pointer_->queryInterface(U::kIid, result.putVoid());
    return result;
  }
  // As tryAs, but an unsupported interface is an error.
  template <typename U>
  [[nodiscard]] Ref<U> as() const {
    if (!pointer_) throw AutomationError::objectNotSet();
    Ref<U> result = tryAs<U>();
    if (!result) throw AutomationError::noInterface();
    return result;
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.pointer_ == b.pointer_; }

 private:
  T* pointer_ = nullptr;
};

}  // namespace tevrak::automation
