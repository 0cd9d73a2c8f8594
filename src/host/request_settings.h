// RequestSettings: what a host changes in the request objects that its
// pages create, for a caller that wants other time-outs or another client
// name than the component's fixed ones. A page's settings apply to every
// request object it creates afterwards, at the moment each call is made.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tevrak::host {

struct RequestSettings {
  // When set, setTimeouts is given time-outs scaled so that the longest of
  // the four is this; the others keep their proportions.
  std::optional<std::chrono::milliseconds> longestTimeout;
  // When not empty, a User-Agent header set on a request is sent with this
  // value in its place.
  std::string userAgent;
  // When true, the Retry-After header of each answer is kept in
  // lastRetryAfter (empty when the answer has none or none came).
  bool watchRetryAfter = false;
  std::string lastRetryAfter;
  // When true, the request objects connect to public addresses only: for a
  // server that runs calls for the public (platform/public_address.h).
  bool publicAddressesOnly = false;
  // When set, the request objects stop their sends once it is true: for a
  // host whose user no longer wants the answers (platform/request_cancellation.h).
  std::shared_ptr<const std::atomic<bool>> cancelled;

  bool changesAnything() const noexcept {
    return longestTimeout.has_value() || !userAgent.empty() || watchRetryAfter;
  }
};

}  // namespace tevrak::host
