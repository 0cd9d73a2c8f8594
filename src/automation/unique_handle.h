// UniqueHandle: sole owner of a C handle. The empty value is a template
// parameter because not every library uses null for it (iconv returns
// (iconv_t)-1). Close functions must not throw.
#pragma once

#include <utility>

namespace tevrak::automation {

template <typename Handle, auto Close, auto InvalidValue>
class UniqueHandle {
 public:
  static Handle invalid() noexcept { return reinterpret_cast<Handle>(InvalidValue); }

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != invalid(); }

  // Gives the handle away; the owner is empty afterwards.
  [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, invalid()); }

  void reset(Handle handle = invalid()) noexcept {
    Handle old = std::exchange(handle_, handle);
    if (old != invalid()) Close(old);
  }

 private:
  Handle handle_ = invalid();
};

}  // namespace tevrak::automation
