// IResponseTrail: how a host learns where a request object's last answer
// came from, beyond what its dispatch members tell a page: the redirects
// that led to it. Reached through queryInterface alone, like
// IRequestAddressPolicy, so that nothing a page's script sees changes.
#pragma once

#include "automation/unknown.h"
#include "automation/variant.h"

namespace tevrak::platform {

class IResponseTrail : public automation::IUnknown {
 public:
  static constexpr automation::Guid kIid = automation::makeGuid("{5E0B7A19-C2D4-4F83-A6E1-3B9D27F40C58}");
  using Base = automation::IUnknown;

  // The way to the last response as an array of [status, address] pairs:
  // each redirect in turn, then the final answer. Empty before a send that
  // answered (never sent, or the last send failed).
  virtual automation::HResult responseTrail(automation::Variant* trail) noexcept = 0;

 protected:
  ~IResponseTrail() = default;
};

}  // namespace tevrak::platform
