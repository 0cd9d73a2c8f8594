/*
 * Wraps a request object and forwards calls to it, stepping in where the shared settings ask for
 * it. The constructor looks up the ids of the members that matter, and invoke compares each
 * incoming id with them, so a caller's spelling of a name plays no part. Time-outs and the
 * User-Agent value are swapped in fresh argument lists before the call; after a watched send the
 * answer's headers and trail are copied into the settings. The settings are read at each call, so
 * a change made there takes effect on a wrapper that already exists.
 */
#include "request_with_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "automation/error_info.h"
#include "automation/text_compare.h"
#include "automation/variant_coerce.h"
#include "platform/response_trail.h"

namespace tevrak::host::internal {

using automation::DispId;
using automation::HResult;
using automation::InvokeKind;
using automation::Variant;

namespace {

std::optional<DispId> idOf(automation::IDispatch& object, std::string_view name) {
  DispId id = 0;
  if (object.getIdOfName(name, &id) != automation::code::kOk) return std::nullopt;
  return id;
}

// The four time-outs scaled so that the longest becomes longest; zero and
// negative ones (the object's own longest wait) stay as they are.
std::vector<Variant> scaledTimeouts(std::span<Variant> arguments, std::chrono::milliseconds longest) {
  // The list must not be empty, because the largest element is dereferenced; invoke calls this
  // with exactly four arguments.
  std::vector<double> values;
  for (const Variant& argument : arguments) values.push_back(argument.target().asDouble());
  const double largest = *std::max_element(values.begin(), values.end());
  std::vector<Variant> scaled;
  for (double value : values) {
    // With 5000, 0, 15000, 20000 and a longest of 10000 the result is 2500, 0, 7500, 10000. A
    // positive value never drops below 1, since rounding it to 0 would turn a short wait into the
    // object's longest one. The upper bound keeps the cast to 32 bits in range.
    const double result = value > 0 && largest > 0
                              ? std::max(1.0, std::round(value * static_cast<double>(longest.count()) / largest))
                              : value;
    scaled.push_back(Variant::int32(static_cast<std::int32_t>(std::min(result, 2147483647.0))));
  }
  return scaled;
}

}  // namespace

std::string RequestWithSettings::responseHeader(std::string_view name) {
  if (!getResponseHeaderId_) return {};
  std::vector<Variant> arguments{Variant(std::string(name))};
  Variant value;
  if (request_->invoke(*getResponseHeaderId_, InvokeKind::Method, arguments, &value) != automation::code::kOk)
    return {};
  return automation::toText(value);
}

std::vector<AnswerHop> RequestWithSettings::responseTrail() {
  std::vector<AnswerHop> trail;
  automation::Ref<platform::IResponseTrail> source;
  if (!automation::succeeded(request_->queryInterface(platform::IResponseTrail::kIid, source.putVoid()))) return trail;
  Variant hops;
  if (source->responseTrail(&hops) != automation::code::kOk || hops.kind() != automation::VariantKind::Array)
    return trail;
  for (const Variant& hop : hops.asArray().elements()) {
    // Each hop has to be a pair of status and address; an entry of another shape is skipped and
    // the rest are still read.
    if (hop.kind() != automation::VariantKind::Array || hop.asArray().size() != 2) continue;
    trail.push_back({static_cast<int>(hop.asArray().at(0).asInt64()), automation::toText(hop.asArray().at(1))});
  }
  return trail;
}

// Clears the previous answer's notes before looking at the status, so that a failed send leaves
// its code and no header or trail from an earlier one.
void RequestWithSettings::noteAnswer(HResult sent) {
  settings_->lastSendFailure = sent;
  settings_->lastRetryAfter.clear();
  settings_->lastRobotsTag.clear();
  settings_->lastTrail.clear();
  if (sent != automation::code::kOk) return;
  settings_->lastRetryAfter = responseHeader("Retry-After");
  settings_->lastRobotsTag = responseHeader("X-Robots-Tag");
  settings_->lastTrail = responseTrail();
}

// The ids are looked up through request_, not the parameter, which has been moved from by then;
// this relies on request_ being declared before them. A name the object doesn't know leaves its id
// empty, and an empty id equals no incoming one, so that member is simply forwarded.
RequestWithSettings::RequestWithSettings(automation::Ref<automation::IDispatch> request,
                                         std::shared_ptr<RequestSettings> settings)
    : request_(std::move(request)),
      settings_(std::move(settings)),
      setTimeoutsId_(idOf(*request_, "setTimeouts")),
      setRequestHeaderId_(idOf(*request_, "setRequestHeader")),
      sendId_(idOf(*request_, "send")),
      getResponseHeaderId_(idOf(*request_, "getResponseHeader")) {}

HResult RequestWithSettings::getIdOfName(std::string_view name, DispId* id) noexcept {
  return request_->getIdOfName(name, id);
}

HResult RequestWithSettings::invoke(DispId id, InvokeKind kind, std::span<Variant> arguments,
                                    Variant* result) noexcept {
  try {
    if (automation::allows(kind, InvokeKind::Method)) {
      if (id == setTimeoutsId_ && settings_->longestTimeout && arguments.size() == 4) {
        std::vector<Variant> scaled = scaledTimeouts(arguments, *settings_->longestTimeout);
        return request_->invoke(id, kind, scaled, result);
      }
      if (id == setRequestHeaderId_ && !settings_->userAgent.empty() && arguments.size() == 2 &&
          automation::equalsIgnoringAsciiCase(automation::toText(arguments[0]), "User-Agent")) {
        // The header name goes on as the caller wrote it; only the value is exchanged, in a new
        // list, so the caller's arguments stay untouched.
        std::vector<Variant> replaced{arguments[0].target(), Variant(settings_->userAgent)};
        return request_->invoke(id, kind, replaced, result);
      }
    }
    if (id == sendId_ && settings_->watchAnswers) {
      // The send's own status is what the caller gets; the notes are taken in between, while the
      // object still holds this answer.
      const HResult sent = request_->invoke(id, kind, arguments, result);
      noteAnswer(sent);
      return sent;
    }
    return request_->invoke(id, kind, arguments, result);
  } catch (...) {
    return automation::statusFromCurrentException();
  }
}

HResult RequestWithSettings::findInResponseText(std::string_view lead, std::string_view stops,
                                                std::optional<std::string>* part) noexcept {
  automation::Ref<platform::IResponseTextSearch> search;
  const HResult found = request_->queryInterface(platform::IResponseTextSearch::kIid, search.putVoid());
  if (!automation::succeeded(found)) return found;
  return search->findInResponseText(lead, stops, part);
}

}  // namespace tevrak::host::internal
