// The request object by name, as the fetcher uses it, against a local server.
#include <gtest/gtest.h>

#include <mutex>

#include "automation/activation.h"
#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "localweb/local_web_server.h"
#include "platform/response_text_search.h"

namespace tevrak::platform {
namespace {

using automation::AutomationError;
using automation::callMethod;
using automation::getProperty;
using automation::Ref;
using automation::Variant;

class RequestObjectTest : public ::testing::Test {
 protected:
  RequestObjectTest()
      : server_([this](const localweb::ServedRequest& request, localweb::ResponseWriter& writer) {
          {
            std::lock_guard lock(mutex_);
            headerNames_ = request.headerNames();
          }
          if (request.path == "/stall") {
            writer.stall();
          } else if (request.path == "/plain") {
            writer.send({200, "OK", {}, "no content type"});
          } else if (request.path == "/utf16") {
            // "<i>charset=big5>" and U+4E2D, UTF-16LE after its mark.
            std::string body = "\xFF\xFE";
            for (char c : std::string_view("<i>charset=big5>")) body += {c, '\0'};
            writer.send({200, "OK", {{"Content-Type", "text/html"}}, body + "\x2D\x4E"});
          } else {
            // GBK bytes under a content type that names no charset.
            writer.send({200, "OK", {{"Content-Type", "text/html"}}, "<meta charset=gbk>\xD6\xD0"});
          }
        }),
        request_(automation::createObject("MSXML2.serverXMLHTTP")) {}

  // open must come first, since setRequestHeader and send fail without it. The single header gives
  // the first test a known list to compare.
  void openAndSend(const std::string& path) {
    callMethod(request_, "open", "GET", server_.origin() + path, Variant::boolean(false));
    callMethod(request_, "setRequestHeader", "User-Agent", "test agent");
    callMethod(request_, "send");
  }

  std::mutex mutex_;
  std::vector<std::string> headerNames_;
  localweb::LocalWebServer server_;
  Ref<automation::IDispatch> request_;
};

TEST_F(RequestObjectTest, SendsOnlyTheHeadersAskedForAndReadsTheAnswer) {
  openAndSend("/page");
  {
    std::lock_guard lock(mutex_);
    // The lists are compared in full, so an extra default header such as Accept, or another order,
    // would fail.
    EXPECT_EQ(headerNames_, (std::vector<std::string>{"Host", "User-Agent"}));
  }
  EXPECT_EQ(getProperty(request_, "Status").asInt64(), 200);
  // The server wrote Content-Type, so this also checks that header names are matched without
  // regard to case.
  EXPECT_EQ(automation::toText(callMethod(request_, "getResponseHeader", "CONTENT-TYPE")), "text/html");
  // Not UTF-8: the bytes become U+FFFD and the ASCII markup survives.
  EXPECT_EQ(automation::toText(getProperty(request_, "responseText")), "<meta charset=gbk>\xEF\xBF\xBD\xEF\xBF\xBD");
  const Variant body = getProperty(request_, "responseBody");
  // Reading the text first must leave the raw bytes alone, since pages in a legacy charset are
  // decoded from them.
  EXPECT_EQ(std::string(body.asBytes().begin(), body.asBytes().end()), "<meta charset=gbk>\xD6\xD0");
}

TEST_F(RequestObjectTest, AbsentHeaderIsEmptyText) {
  openAndSend("/plain");
  EXPECT_EQ(automation::toText(callMethod(request_, "getResponseHeader", "content-type")), "");
}

TEST_F(RequestObjectTest, ReceiveTimeoutFailsSendAndLaterReadsSayWhy) {
  // The receive limit is the shortest at 300 ms and the server stalls instead of answering, so
  // that is the limit expected to end the send.
  callMethod(request_, "setTimeouts", Variant::int16(500), Variant::int16(500), Variant::int16(500),
             Variant::int16(300));
  try {
    openAndSend("/stall");
    FAIL() << "send should time out";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kHttpTimeout) << error.description();
  }
  try {
    // The read reports missing data, not the timeout again; the timeout's description travels
    // inside the text that notReady builds.
    getProperty(request_, "Status");
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kDataNotAvailable);
    EXPECT_NE(error.description().find("the request failed"), std::string::npos) << error.description();
  }
}

TEST_F(RequestObjectTest, WrongUseFails) {
  // A call that doesn't throw gives kOk, so a missing failure shows up as a mismatched code.
  auto codeOf = [](auto call) -> automation::HResult {
    try {
      call();
    } catch (const AutomationError& error) {
      return error.code();
    }
    return automation::code::kOk;
  };
  // Needs an object with no successful open yet, because send checks just that a request exists.
  EXPECT_EQ(codeOf([&] { callMethod(request_, "send"); }), automation::code::kHttpNotOpen);
  EXPECT_EQ(codeOf([&] { callMethod(request_, "open", "GET", "gopher://x/", Variant::boolean(false)); }),
            automation::code::kHttpUnrecognizedScheme);
  EXPECT_EQ(codeOf([&] { callMethod(request_, "open", "POST", "http://x/", Variant::boolean(false)); }),
            automation::code::kNotImplemented);
  EXPECT_EQ(codeOf([&] { callMethod(request_, "open", "GET", "http://x/", Variant::boolean(true)); }),
            automation::code::kNotImplemented);
  // 2^63 is one past the largest 64-bit integer.
  EXPECT_EQ(codeOf([&] {
              callMethod(request_, "setTimeouts", Variant::number(9223372036854775808.0), Variant::int16(1),
                         Variant::int16(1), Variant::int16(1));
            }),
            automation::code::kTypeMismatch);
}

// A NUL must not cut the address short: "/kept" would be requested.
TEST_F(RequestObjectTest, AnAddressWithANulIsRefusedAndNothingIsSent) {
  // The length is given because a plain literal would end at the NUL: 5 characters of /kept, the
  // NUL and 7 of dropped make 13.
  const std::string url = server_.origin() + std::string("/kept\0dropped", 13);
  try {
    callMethod(request_, "open", "GET", url, Variant::boolean(false));
    // Reached only if open accepts the address; a shortened one would then go out and be recorded
    // by the handler.
    callMethod(request_, "send");
    FAIL() << "sent";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), automation::code::kHttpInvalidUrl) << error.description();
  }
  std::lock_guard lock(mutex_);
  EXPECT_TRUE(headerNames_.empty());
}

// The search that the fetcher asks for in place of the whole text gives
// the part of the text that the text itself holds, whether the text is made
// (a UTF-16 body, or one already read) or only the part is decoded.
TEST_F(RequestObjectTest, TextSearchGivesThePartOfTheResponseText) {
  const auto search = request_.as<IResponseTextSearch>();
  const auto find = [&](std::string_view lead, std::string_view stops) {
    std::optional<std::string> part = "unset";
    const automation::HResult status = search->findInResponseText(lead, stops, &part);
    return std::make_pair(status, part);
  };
  using Found = std::pair<automation::HResult, std::optional<std::string>>;
  constexpr automation::HResult kOk = automation::code::kOk;

  // No response yet: the status that reading the text fails with.
  EXPECT_EQ(find("charset=", "><"), (Found{automation::code::kDataNotAvailable, std::nullopt}));

  openAndSend("/page");  // GBK bytes: only the part is decoded
  EXPECT_EQ(find("CharSet=", "><"), (Found{kOk, "charset=gbk"}));
  EXPECT_EQ(find("gbk>", ""), (Found{kOk, "gbk>\xEF\xBF\xBD\xEF\xBF\xBD"}));
  EXPECT_EQ(find("charset=", "g"), (Found{kOk, std::nullopt}));
  getProperty(request_, "responseText");  // now the text is made and searched
  EXPECT_EQ(find("CharSet=", "><"), (Found{kOk, "charset=gbk"}));

  openAndSend("/utf16");
  EXPECT_EQ(find("charset=", "><"), (Found{kOk, "charset=big5"}));
  EXPECT_EQ(find("big5>", "<"), (Found{kOk, "big5>\xE4\xB8\xAD"}));

  openAndSend("/plain");
  EXPECT_EQ(find("charset=", "><"), (Found{kOk, std::nullopt}));
  EXPECT_EQ(find("", "><").first, automation::code::kInvalidArgument);
  EXPECT_EQ(find("char\xC5\xBF"
                 "et=",
                 "><")
                .first,
            automation::code::kInvalidArgument);
  EXPECT_EQ(find("charset=", "\xE3\x80\x8B").first, automation::code::kInvalidArgument);
}

}  // namespace
}  // namespace tevrak::platform
