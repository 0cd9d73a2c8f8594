#include "request_with_settings.h"

#include <gtest/gtest.h>

#include "automation/dispatch_client.h"
#include "automation/dispatch_object.h"
#include "automation/variant_coerce.h"
#include "platform/response_text_search.h"

namespace tevrak::host::internal {
namespace {

using automation::Variant;

// Stands in for the request object: records what its two members were given.
class RecordingRequest final : public automation::DispatchObject<RecordingRequest> {
 public:
  static const automation::DispatchTable<RecordingRequest>& dispatchTable() {
    static constexpr automation::DispatchMember<RecordingRequest> kMembers[] = {
        {"setTimeouts", 1, automation::InvokeKind::Method, 4,
         [](RecordingRequest& self, automation::InvokeKind, std::span<Variant> a) {
           // Only the latest call's time-outs are kept, whereas headers pile up in the order they
           // were set.
           self.timeouts.clear();
           for (const Variant& value : a) self.timeouts.push_back(value.asInt64());
           return Variant();
         }},
        {"setRequestHeader", 3, automation::InvokeKind::Method, 2,
         [](RecordingRequest& self, automation::InvokeKind, std::span<Variant> a) {
           self.headers.emplace_back(automation::toText(a[0]), automation::toText(a[1]));
           return Variant();
         }},
        {"send", 4, automation::InvokeKind::Method, 0,
         [](RecordingRequest& self, automation::InvokeKind, std::span<Variant>) {
           ++self.sent;
           // Thrown after the counter has gone up, so a failed send is counted too. The wrapper
           // sees the exception as a status code from invoke.
           if (self.failSend) throw automation::AutomationError::withCode(0x80072EFD, "could not connect");
           return Variant();
         }},
        {"getResponseHeader", 6, automation::InvokeKind::Method, 1,
         [](RecordingRequest& self, automation::InvokeKind, std::span<Variant> a) {
           const std::string name = automation::toText(a[0]);
           // The names are compared exactly, in the spelling the wrapper asks for; any header
           // other than these two reads as empty text.
           if (name == "X-Robots-Tag") return Variant(self.robotsTag);
           return Variant(name == "Retry-After" ? self.retryAfter : std::string());
         }},
    };
    static const automation::DispatchTable<RecordingRequest> kTable{kMembers};
    return kTable;
  }
  std::vector<std::int64_t> timeouts;
  std::vector<std::pair<std::string, std::string>> headers;
  int sent = 0;
  std::string retryAfter;
  std::string robotsTag;
  bool failSend = false;
};

TEST(RequestWithSettingsTest, TheSettingsReplaceTheCallersTimeoutsAndClientName) {
  const auto inner = automation::makeObject<RecordingRequest>();
  auto settings = std::make_shared<RequestSettings>();
  const auto request =
      automation::makeObject<RequestWithSettings>(automation::Ref<automation::IDispatch>(inner), settings);
  const automation::Ref<automation::IDispatch> object(request);

  // Nothing set: the caller's values go through.
  automation::callMethod(object, "setTimeouts", Variant::int32(5000), Variant::int32(5000), Variant::int32(15000),
                         Variant::int32(20000));
  EXPECT_EQ(inner->timeouts, (std::vector<std::int64_t>{5000, 5000, 15000, 20000}));

  // Set after the wrapper was made: it shares this object and reads it at each call, so no new
  // wrapper is needed.
  settings->longestTimeout = std::chrono::milliseconds(10000);
  settings->userAgent = "Mozilla/5.0 (tester)";
  Variant receive = Variant::int32(20000);
  // The upper-case name resolves to the same id, which is what the wrapper compares. The last
  // argument is a reference, to show that its target is read for the scaling.
  automation::callMethod(object, "SETTIMEOUTS", Variant::int32(5000), Variant::int32(0), Variant::int32(15000),
                         Variant::reference(receive));
  // The largest value, 20000, becomes 10000 and the others are halved with it; the 0 stays 0.
  EXPECT_EQ(inner->timeouts, (std::vector<std::int64_t>{2500, 0, 7500, 10000}));
  EXPECT_EQ(receive.asInt64(), 20000);  // the caller's variable is left alone

  // The lower-case spelling must still be recognised as the client name header, and Accept must
  // pass through unchanged.
  automation::callMethod(object, "setRequestHeader", Variant("user-agent"), Variant("Fixed/1.0"));
  automation::callMethod(object, "setRequestHeader", Variant("Accept"), Variant("*/*"));
  automation::callMethod(object, "send");
  // The header keeps the caller's spelling of its name while its value comes from the settings.
  EXPECT_EQ(inner->headers, (std::vector<std::pair<std::string, std::string>>{{"user-agent", "Mozilla/5.0 (tester)"},
                                                                              {"Accept", "*/*"}}));
  EXPECT_EQ(inner->sent, 1);

  // Asked to, it keeps each answer's Retry-After.
  EXPECT_EQ(settings->lastRetryAfter, "");
  // The send above ran with this off and so left the notes empty; from here on each send refreshes
  // them.
  settings->watchAnswers = true;
  inner->retryAfter = "7";
  automation::callMethod(object, "send");
  EXPECT_EQ(settings->lastRetryAfter, "7");
  inner->retryAfter.clear();
  // An answer without the header must wipe the "7" kept from the send before.
  automation::callMethod(object, "send");
  EXPECT_EQ(settings->lastRetryAfter, "");
  // One send before watching began and two after it: watching does not make the wrapper send
  // twice.
  EXPECT_EQ(inner->sent, 3);
  // And its X-Robots-Tag; a send that fails leaves its code and nothing else.
  inner->robotsTag = "noindex, nofollow";
  automation::callMethod(object, "send");
  EXPECT_EQ(settings->lastRobotsTag, "noindex, nofollow");
  EXPECT_EQ(settings->lastSendFailure, automation::code::kOk);
  EXPECT_TRUE(settings->lastTrail.empty());  // an object that cannot tell its way
  inner->failSend = true;
  // The failure still reaches the caller as an exception, even though the wrapper has noted it on
  // the way.
  EXPECT_THROW(automation::callMethod(object, "send"), automation::AutomationError);
  EXPECT_EQ(settings->lastSendFailure, 0x80072EFDu);
  EXPECT_EQ(settings->lastRobotsTag, "");
}

// Stands in for a request object that searches its text: answers with what
// it was asked.
class SearchingRequest final
    : public automation::DispatchObject<SearchingRequest, automation::IDispatch, platform::IResponseTextSearch> {
 public:
  static const automation::DispatchTable<SearchingRequest>& dispatchTable() {
    static const automation::DispatchTable<SearchingRequest> kTable{
        std::span<const automation::DispatchMember<SearchingRequest>>()};
    return kTable;
  }
  // Joins both arguments with a bar, so the test can tell that they arrived unchanged and in the
  // right order.
  automation::HResult findInResponseText(std::string_view lead, std::string_view stops,
                                         std::optional<std::string>* part) noexcept override {
    *part = std::string(lead) + "|" + std::string(stops);
    return automation::code::kOk;
  }
};

TEST(RequestWithSettingsTest, ATextSearchGoesToTheRealObjectWhenItHasOne) {
  const auto settings = std::make_shared<RequestSettings>();
  // Hands the inner object over to a fresh wrapper and returns the status together with the text
  // found, so that both can be compared at once.
  const auto find = [&](automation::Ref<automation::IDispatch> inner) {
    const auto request = automation::makeObject<RequestWithSettings>(std::move(inner), settings);
    std::optional<std::string> part;
    const automation::HResult status = request->findInResponseText("charset=", "><", &part);
    return std::make_pair(status, part);
  };
  EXPECT_EQ(find(automation::makeObject<SearchingRequest>()),
            std::make_pair(automation::code::kOk, std::optional<std::string>("charset=|><")));
  // The recording object has no search interface, and the wrapper passes on the status of that
  // failed query as its own answer.
  EXPECT_EQ(find(automation::makeObject<RecordingRequest>()).first, automation::code::kNoInterface);
}

}  // namespace
}  // namespace tevrak::host::internal
