// RequestSettings: what a host changes in the request objects that its
// pages create, for a caller that wants other time-outs or another client
// name than the component's fixed ones. A page's settings apply to every
// request object it creates afterwards, at the moment each call is made.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/error_codes.h"

namespace tevrak::host {

// One answer on the way to a response: a redirect, or the final answer.
struct AnswerHop {
  int status = 0;
  std::string address;
};

struct RequestSettings {
  // When set, setTimeouts is given time-outs scaled so that the longest of
  // the four is this; the others keep their proportions.
  std::optional<std::chrono::milliseconds> longestTimeout;
  // When not empty, a User-Agent header set on a request is sent with this
  // value in its place.
  std::string userAgent;
  // When true, each send notes what came back in the fields below, for a
  // caller that reads them right after the method that sent.
  bool watchAnswers = false;
  // The answer's Retry-After and X-Robots-Tag headers; empty when the
  // answer has none or none came.
  std::string lastRetryAfter;
  std::string lastRobotsTag;
  // The redirects that led to the answer, then the answer itself; empty
  // when none came.
  std::vector<AnswerHop> lastTrail;
  // The request object's error code when the send failed; kOk when it
  // answered.
  automation::HResult lastSendFailure = automation::code::kOk;
  // When true, the request objects connect to public addresses only: for a
  // server that runs calls for the public (platform/public_address.h).
  bool publicAddressesOnly = false;
  // When set, the request objects stop their sends once it is true: for a
  // host whose user no longer wants the answers (platform/request_cancellation.h).
  std::shared_ptr<const std::atomic<bool>> cancelled;
  // When set, the request objects accept no larger body, in bytes
  // (platform/request_body_limit.h).
  std::optional<std::uint64_t> maxBodyBytes;

  bool changesAnything() const noexcept { return longestTimeout.has_value() || !userAgent.empty() || watchAnswers; }
};

}  // namespace tevrak::host
