// IRequestAddressPolicy: how a host that makes requests for the public
// keeps the request objects of its pages off this machine and its networks.
// It is reached through queryInterface alone, so that a page's script, which
// holds the object through its dispatch interface, cannot undo it.
#pragma once

#include "automation/unknown.h"

namespace tevrak::platform {

class IRequestAddressPolicy : public automation::IUnknown {
 public:
  static constexpr automation::Guid kIid = automation::makeGuid("{8C41D2E7-3F5A-4B19-9E6D-71A0C58B2F34}");
  using Base = automation::IUnknown;

  // From now on every send connects to public addresses only
  // (platform/public_address.h); for good.
  virtual automation::HResult keepToPublicAddresses() noexcept = 0;

 protected:
  ~IRequestAddressPolicy() = default;
};

}  // namespace tevrak::platform
