/*
 * Drives one synchronous GET at a time and serves its answer to scripts through a dispatch table
 * and to hosts through the status-returning interface methods. A request moves from open, which
 * builds it, through setRequestHeader to send, which copies in the object's own settings and
 * performs it. The settings live outside the request, so they outlast each open. Readers go
 * through response(), which fails until a send has succeeded, and the text is decoded only when
 * first asked for. Both open and send clear the previous answer, its body and its text together.
 */
#include "platform/request_object.h"

#include <algorithm>

#include "automation/dispatch_table.h"
#include "automation/result_budget.h"
#include "automation/text_compare.h"
#include "automation/variant_coerce.h"
#include "platform/http_header.h"
#include "platform/http_url.h"
#include "platform/response_text_decoding.h"
#include "platform/response_text_part.h"

namespace tevrak::platform {

using automation::AutomationError;
using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;
using automation::Variant;
using std::chrono::milliseconds;
namespace code = automation::code;

namespace {

// No phase of an exchange may wait longer than this, whatever a caller asks.
constexpr milliseconds kLongestWait{600000};

milliseconds clampTimeout(std::int64_t value) {
  // Compared as a plain integer before any milliseconds value is built: 300 stays 300, while 0, -5
  // and 600001 all become 600000.
  if (value <= 0 || value > kLongestWait.count()) return kLongestWait;
  return milliseconds(value);
}

AutomationError notReady(const std::optional<AutomationError>& sendFailure) {
  std::string text = "The data necessary to complete this operation is not yet available";
  if (sendFailure) text += " (the request failed: " + sendFailure->description() + ")";
  return AutomationError::withCode(code::kDataNotAvailable, std::move(text));
}

}  // namespace

// Until setTimeouts is called, resolving may take the full ten minutes, connecting 60 seconds, and
// sending and receiving 30 seconds each.
RequestObject::RequestObject(automation::ModuleCount& module)
    : DispatchObject(module), timeouts_{kLongestWait, milliseconds(60000), milliseconds(30000), milliseconds(30000)} {}

void RequestObject::setTimeouts(std::int64_t resolve, std::int64_t connect, std::int64_t send, std::int64_t receive) {
  timeouts_ = {clampTimeout(resolve), clampTimeout(connect), clampTimeout(send), clampTimeout(receive)};
}

void RequestObject::open(const std::string& method, const std::string& url, bool async) {
  if (!automation::equalsIgnoringAsciiCase(method, "GET"))
    throw AutomationError::notImplemented("open with the method " + method + " (only GET is supported)");
  if (async) throw AutomationError::notImplemented("asynchronous open");
  // Built aside, because prepareUrl throws on an address it refuses: a failed open then leaves the
  // earlier request and its answer as they were. The fresh request also drops the headers set for
  // the previous one.
  HttpRequest request;
  request.url = prepareUrl(url);
  request_ = std::move(request);
  response_.reset();
  responseBody_ = Variant();
  responseText_.reset();
  sendFailure_.reset();
}

void RequestObject::setRequestHeader(const std::string& name, const std::string& value) {
  // response_ is set only by a successful send, so headers may still be added after a failed one,
  // before trying again. After a success a new open is needed.
  if (!request_ || response_) {
    throw AutomationError::withCode(code::kHttpNotOpen, "setRequestHeader must come after open and before send");
  }
  request_->headers.emplace_back(name, value);
}

void RequestObject::send() {
  if (!request_) throw AutomationError::withCode(code::kHttpNotOpen, "send must come after open");
  // Copied at send rather than at open, so a timeout or host restriction set between the two still
  // applies to this request.
  request_->timeouts = timeouts_;
  request_->publicAddressesOnly = publicAddressesOnly_;
  request_->cancelled = cancelled_;
  request_->maxBody = maxBody_;
  // Cleared before the exchange, so that a repeated send that fails cannot leave the former answer
  // readable.
  response_.reset();
  responseBody_ = Variant();
  responseText_.reset();
  try {
    response_ = performGet(*request_);
    // The body is moved out, so from here on read responseBody_, not response_->body.
    responseBody_ = Variant::bytes(std::move(response_->body));
    sendFailure_.reset();
  } catch (const AutomationError& failure) {
    // Kept as well as rethrown: the caller sees the failure now, and notReady quotes it when a
    // later read finds no response.
    sendFailure_ = failure;
    throw;
  }
}

const HttpResponse& RequestObject::response() const {
  if (!response_) throw notReady(sendFailure_);
  return *response_;
}

std::string RequestObject::responseHeader(std::string_view name) const {
  return findHeader(response(), name).value_or(std::string());
}

std::string RequestObject::allResponseHeaders() const {
  std::string text;
  for (const auto& [name, value] : response().headers) text += name + ": " + value + "\r\n";
  return text;
}

// The reference is to a member that the next open or send overwrites; copy the Variant to keep it
// longer.
const Variant& RequestObject::responseBody() const {
  response();  // fails when there is no response
  return responseBody_;
}

const Variant& RequestObject::responseText() {
  // Decoded once: the fetcher reads the text up to three times.
  if (!responseText_) {
    // Checking for a response only here is enough, since open and send reset responseText_ along
    // with response_.
    const HttpResponse& answer = response();
    if (decodesToItself(responseBody_.asBytes())) {
      responseText_ = Variant::textSharingBytes(responseBody_);  // most pages: no copy
    } else {
      // Decoding can grow the body: "<a>" followed by C4 E3 is 5 bytes, but 9 as text, each bad
      // byte becoming a three-byte U+FFFD.
      responseText_ = Variant(
          decodeResponseText(responseBody_.asBytes(), findHeader(answer, "content-type").value_or(std::string())));
    }
    // Bounded by the fetch's cap already; a page with less memory left is
    // told so here, before the text is copied into it.
    const std::size_t size = responseText_->asString().size();
    if (size > automation::resultBudget()) {
      // Dropped before the check reports the failure, so a later read does not find an over-budget
      // text already made. The check must throw here, as the return below needs a value.
      responseText_.reset();
      automation::checkResultSize(size, "the responseText");
    }
  }
  return *responseText_;
}

std::optional<std::string> RequestObject::responseTextPart(std::string_view lead, std::string_view stops) {
  const auto ascii = [](std::string_view text) {
    // The cast matters where char is signed: C5 would be -59 and pass as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (lead.empty() || !ascii(lead) || !ascii(stops)) {
    throw AutomationError::invalidArgument("findInResponseText takes an ASCII lead and ASCII stops");
  }
  response();  // fails when there is no response
  // This path leaves responseText_ unset, so a search alone never pays for the whole text.
  if (!responseText_ && readsAsUtf8(responseBody_.asBytes())) {
    return findLeadAndRunInUtf8Body(responseBody_.asBytes(), lead, stops);
  }
  // A text already made, or one read as UTF-16: it is UTF-8 itself, so the
  // same search over its bytes finds the part.
  return automation::withText(responseText(), [&](std::string_view text) -> std::optional<std::string> {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const std::optional<LeadAndRun> found = findLeadAndRun(bytes, lead, stops);
    if (!found) return std::nullopt;
    // In "<meta charset=gbk>", lead "charset=" with stops "><" gives begin 6 and end 17, hence the
    // 11 characters "charset=gbk".
    return std::string(text.substr(found->begin, found->end - found->begin));
  });
}

automation::HResult RequestObject::findInResponseText(std::string_view lead, std::string_view stops,
                                                      std::optional<std::string>* part) noexcept {
  if (!part) return code::kPointer;
  // Emptied first, so a failed search leaves no stale part. Finding nothing is a success with an
  // empty part.
  part->reset();
  return automation::statusOf([&] { *part = responseTextPart(lead, stops); });
}

automation::HResult RequestObject::responseTrail(Variant* trail) noexcept {
  if (!trail) return code::kPointer;
  return automation::statusOf([&] {
    *trail = Variant();
    // Unlike the readers, having no response is no error here: the trail stays empty.
    if (!response_) return code::kOk;
    const auto hop = [](int status, const std::string& url) {
      return Variant(automation::VariantArray({Variant::int32(status), Variant(url)}));
    };
    std::vector<Variant> hops;
    for (const HttpRedirectHop& redirect : response_->redirects) hops.push_back(hop(redirect.status, redirect.url));
    // The final answer comes last, so a request without redirects gives one pair and a single
    // redirect gives two.
    hops.push_back(hop(response_->status, response_->finalUrl));
    *trail = Variant(automation::VariantArray(std::move(hops)));
    return code::kOk;
  });
}

int RequestObject::readyState() const noexcept {
  // A failed send returns to 1, because response_ is cleared while request_ stays.
  if (response_) return 4;
  return request_ ? 1 : 0;
}

namespace {
using Arguments = std::span<Variant>;
}  // namespace

const DispatchTable<RequestObject>& RequestObject::dispatchTable() {
  static constexpr DispatchMember<RequestObject> kMembers[] = {
      {"setTimeouts", 1, InvokeKind::Method, 4,
       [](RequestObject& self, InvokeKind, Arguments a) {
         self.setTimeouts(a[0].asInt64(), a[1].asInt64(), a[2].asInt64(), a[3].asInt64());
         return Variant();
       }},
      // open(method, url, async, user, password): no user and no password.
      {"open", 2, InvokeKind::Method, 2,
       [](RequestObject& self, InvokeKind, Arguments a) {
         // Indexes 3 and 4 are the user and password; passing them empty is accepted.
         for (std::size_t i = 3; i < a.size(); ++i) {
           if (!a[i].isEmpty()) throw AutomationError::notImplemented("open with a user name or password");
         }
         // An omitted third argument means synchronous, so open with just a method and an address
         // works.
         bool async = a.size() > 2 && automation::toBoolean(a[2]);
         self.open(automation::toText(a[0]), automation::toText(a[1]), async);
         return Variant();
       },
       3},
      {"setRequestHeader", 3, InvokeKind::Method, 2,
       [](RequestObject& self, InvokeKind, Arguments a) {
         self.setRequestHeader(automation::toText(a[0]), automation::toText(a[1]));
         return Variant();
       }},
      // send(body): a GET carries no body.
      {"send", 4, InvokeKind::Method, 0,
       [](RequestObject& self, InvokeKind, Arguments a) {
         if (!a.empty() && !a[0].isEmpty()) throw AutomationError::notImplemented("send with a request body");
         self.send();
         return Variant();
       },
       1},
      {"Status", 5, InvokeKind::PropertyGet, 0,
       [](RequestObject& self, InvokeKind, Arguments) { return Variant::int32(self.response().status); }},
      {"getResponseHeader", 6, InvokeKind::Method, 1,
       [](RequestObject& self, InvokeKind, Arguments a) {
         return Variant(self.responseHeader(automation::toText(a[0])));
       }},
      {"getAllResponseHeaders", 7, InvokeKind::Method, 0,
       [](RequestObject& self, InvokeKind, Arguments) { return Variant(self.allResponseHeaders()); }},
      {"responseText", 8, InvokeKind::PropertyGet, 0,
       [](RequestObject& self, InvokeKind, Arguments) { return self.responseText(); }},
      {"responseBody", 9, InvokeKind::PropertyGet, 0,
       [](RequestObject& self, InvokeKind, Arguments) { return self.responseBody(); }},
      {"readyState", 10, InvokeKind::PropertyGet, 0,
       [](RequestObject& self, InvokeKind, Arguments) {
         return Variant::int32(static_cast<std::int32_t>(self.readyState()));
       }},
      {"statusText", 11, InvokeKind::PropertyGet, 0,
       [](RequestObject& self, InvokeKind, Arguments) { return Variant(self.response().statusText); }},
  };
  // Built once, on first use, over kMembers, which is static too and so outlives the call.
  static const DispatchTable<RequestObject> kTable{kMembers};
  return kTable;
}

}  // namespace tevrak::platform
