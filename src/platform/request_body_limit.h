// IRequestBodyLimit: how a host sets the largest answer that its pages'
// request objects accept, below the component's own limit (TEVRAK_MAX_BODY)
// for a caller with a limit of its own: the audit's page cap. Reached
// through queryInterface alone, like the address policy, so that a page's
// script cannot raise it.
#pragma once

#include <cstdint>

#include "automation/unknown.h"

namespace tevrak::platform {

class IRequestBodyLimit : public automation::IUnknown {
 public:
  static constexpr automation::Guid kIid = automation::makeGuid("{3C8E2F61-9B4A-4D07-8E25-6A1F0C93B7D4}");
  using Base = automation::IUnknown;

  // From the next send on, a body larger than bytes fails as too large.
  virtual automation::HResult limitBodyTo(std::uint64_t bytes) noexcept = 0;

 protected:
  ~IRequestBodyLimit() = default;
};

}  // namespace tevrak::platform
