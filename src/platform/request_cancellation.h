// IRequestCancellation: how a host stops the requests of its pages at once,
// when the person who asked for them no longer wants the answers (Ctrl-C, a
// client gone). Reached through queryInterface alone, like the address
// policy, so that a page's script cannot reach it.
#pragma once

#include <atomic>
#include <memory>

#include "automation/unknown.h"

namespace tevrak::platform {

class IRequestCancellation : public automation::IUnknown {
 public:
  static constexpr automation::Guid kIid = automation::makeGuid("{5E0B7A93-2C4D-4F18-A6B1-93D2E47C8F05}");
  using Base = automation::IUnknown;

  // From now on, once flag is true, a send in progress fails within a
  // tenth of a second or so, and a later one fails at once, with the
  // cancelled error.
  virtual automation::HResult cancelWhen(std::shared_ptr<const std::atomic<bool>> flag) noexcept = 0;

 protected:
  ~IRequestCancellation() = default;
};

}  // namespace tevrak::platform
