// IClassFactory and the four entry points of an in-process server library,
// as activation finds them with dlsym.
#pragma once

#include "automation/unknown.h"

namespace tevrak::automation {

class IClassFactory : public IUnknown {
 public:
  static constexpr Guid kIid = makeGuid("{00000001-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // Creates a new object and hands out its interface iid (the caller owns
  // the reference). outer must be null: aggregation is not supported.
  virtual HResult createInstance(IUnknown* outer, const Guid& iid, void** object) noexcept = 0;
  // A lock keeps the library loaded while no object exists.
  virtual HResult lockServer(bool lock) noexcept = 0;

 protected:
  ~IClassFactory() = default;
};

// The entry points, by the names a library exports them under.
using GetClassObjectFunction = HResult (*)(const Guid* classId, const Guid* iid, void** object);
using CanUnloadNowFunction = HResult (*)();
using RegisterServerFunction = HResult (*)();

inline constexpr const char* kGetClassObjectName = "DllGetClassObject";
inline constexpr const char* kCanUnloadNowName = "DllCanUnloadNow";
inline constexpr const char* kRegisterServerName = "DllRegisterServer";
inline constexpr const char* kUnregisterServerName = "DllUnregisterServer";

}  // namespace tevrak::automation
