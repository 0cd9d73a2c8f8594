// The page host's side of the contract: the interfaces of the intrinsic
// objects that a page's scripting context hands out. A component reads the
// context's properties by name ("Application", "Request", "Response",
// "Server", "Session") and narrows each to the interface below. It calls
// only the application store and the server; the other three are held.
#pragma once

#include <string_view>

#include "automation/dispatch.h"

namespace tevrak::host {

using automation::Guid;
using automation::HResult;
using automation::IDispatch;
using automation::makeGuid;
using automation::Variant;

// The application store: variables shared by every page of one web
// application. Each get and put is atomic inside the store; a caller that
// needs several steps to be atomic takes lock()/unlock() around them.
class IApplicationObject : public IDispatch {
 public:
  static constexpr Guid kIid = makeGuid("{D97A6DA0-A866-11CF-83AE-10A0C90C2BD8}");
  using Base = IDispatch;

  // Names match without regard to ASCII case. An unknown name gives Empty.
  virtual HResult getValue(std::string_view name, Variant* value) noexcept = 0;
  virtual HResult putValue(std::string_view name, const Variant& value) noexcept = 0;
  virtual HResult lock() noexcept = 0;
  virtual HResult unlock() noexcept = 0;

 protected:
  ~IApplicationObject() = default;
};

// The server object: creates platform objects by programmatic id.
class IServer : public IDispatch {
 public:
  static constexpr Guid kIid = makeGuid("{D97A6DA0-A867-11CF-83AE-01A0C90C2BD8}");
  using Base = IDispatch;

  // progId matches without regard to ASCII case; the caller owns *object.
  // Fails with the activation error (class not registered, ...).
  virtual HResult createObject(std::string_view progId, IDispatch** object) noexcept = 0;

 protected:
  ~IServer() = default;
};

// Held by the component, never called.
class IRequest : public IDispatch {
 public:
  static constexpr Guid kIid = makeGuid("{D97A6DA0-A861-11CF-93AE-00A0C90C2BD8}");
  using Base = IDispatch;

 protected:
  ~IRequest() = default;
};

class IResponse : public IDispatch {
 public:
  static constexpr Guid kIid = makeGuid("{D97A6DA0-A864-11CF-83BE-00A0C90C2BD8}");
  using Base = IDispatch;

 protected:
  ~IResponse() = default;
};

class ISessionObject : public IDispatch {
 public:
  static constexpr Guid kIid = makeGuid("{D97A6DA0-A865-11CF-83AF-00A0C90C2BD8}");
  using Base = IDispatch;

 protected:
  ~ISessionObject() = default;
};

// The scripting context itself is used by name only (IDispatch).
inline constexpr const char* kIntrinsicNames[] = {"Application", "Request", "Response", "Server", "Session"};

}  // namespace tevrak::host
