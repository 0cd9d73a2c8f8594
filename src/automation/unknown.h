// IUnknown: the root of every interface. Objects count their references;
// queryInterface hands out a new reference (the caller owns it) or fails
// with code::kNoInterface and sets *object to null.
#pragma once

#include "automation/error_codes.h"
#include "automation/guid.h"

namespace tevrak::automation {

class IUnknown {
 public:
  static constexpr Guid kIid = makeGuid("{00000000-0000-0000-C000-000000000046}");

  virtual HResult queryInterface(const Guid& iid, void** object) noexcept = 0;
  virtual unsigned long addRef() noexcept = 0;
  virtual unsigned long release() noexcept = 0;

 protected:
  ~IUnknown() = default;
};

}  // namespace tevrak::automation
