#include "page_exchange.h"

#include <optional>
#include <string>
#include <string_view>

#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
#include "markup_charset.h"
#include "platform/response_text_search.h"
#include "regex/early_regexp.h"
#include "regex/regexp_client.h"

namespace tevrak::fetch {

using automation::AutomationError;
using automation::Ref;
using automation::Variant;

namespace {

constexpr std::int16_t kResolveTimeout = 5000;
constexpr std::int16_t kConnectTimeout = 5000;
constexpr std::int16_t kSendTimeout = 15000;
constexpr std::int16_t kReceiveTimeoutText = 15000;
constexpr std::int16_t kReceiveTimeoutStatus = 20000;

Ref<automation::IDispatch> createRequest(host::IServer* heldServer) {
  if (!heldServer) throw AutomationError::objectNotSet();
  Ref<automation::IDispatch> request;
  automation::check(heldServer->createObject("MSXML2.serverXMLHTTP", request.put()));
  return request;
}

// The first captured group of the first match, without the spaces at its
// two ends (only U+0020: tabs and line breaks stay).
std::string firstGroupTrimmed(regex::EarlyRegExp& regExp, std::string_view subject) {
  // Execute, then Item(0): only the first match is needed.
  const std::optional<regex::Match> match = regExp.firstMatch(subject);
  if (!match) {
    // As the matches collection answers Item(0) when it is empty.
    throw AutomationError::withCode(automation::code::kInvalidProcedureCall,
                                    "Invalid procedure call or argument: index 0");
  }
  std::string_view group = regex::subMatch(*match, 0, subject).value_or(regex::Subject("")).text();
  const std::size_t first = group.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(group.substr(first, group.find_last_not_of(' ') - first + 1));
}

// The text that the markup pattern runs over. The request object finds the
// part of its response text that its first match spans, so that the whole
// text is not made: for a GBK page it is a fresh decode, about three times
// the body. With IgnoreCase the RegExp object pairs an ASCII letter only with
// its other ASCII case (not "s" with U+017F, as ECMAScript ignores case), as
// the search does; the pattern's match in that part is then the one in the
// whole text, and in "" there is none. The whole text is read, as before,
// from a request object that cannot search, and when the search fails, so
// that a failure is the one that reading the text gives.
Variant markupText(const PageExchange& page) {
  if (page.request) {
    Ref<platform::IResponseTextSearch> search;
    if (automation::succeeded(page.request->queryInterface(platform::IResponseTextSearch::kIid, search.putVoid()))) {
      std::optional<std::string> part;
      if (search->findInResponseText(kMarkupLead, kMarkupStops, &part) == automation::code::kOk) {
        return Variant(part.value_or(std::string()));
      }
    }
  }
  return automation::getProperty(page.request, "responseText");
}

// The charset detection's RegExp object, reached through its early-bound
// interface; a step that finds none fails as a call on Nothing does.
regex::EarlyRegExp& use(std::optional<regex::EarlyRegExp>& regExp) {
  if (!regExp) throw AutomationError::objectNotSet();
  return *regExp;
}

}  // namespace

PageExchange exchangePage(FetcherKind kind, host::IServer* heldServer, const Variant& url, CaughtSteps& steps) {
  PageExchange page;
  steps.run([&] { page.request = createRequest(heldServer); });
  std::int16_t receive = kind == FetcherKind::Text ? kReceiveTimeoutText : kReceiveTimeoutStatus;
  steps.run([&] {
    automation::callMethod(page.request, "setTimeouts", Variant::int16(kResolveTimeout),
                           Variant::int16(kConnectTimeout), Variant::int16(kSendTimeout), Variant::int16(receive));
  });
  steps.run([&] { automation::callMethod(page.request, "open", "GET", url.target(), Variant::boolean(false)); });
  steps.run([&] { automation::callMethod(page.request, "setRequestHeader", "If-Modified-Since", "0"); });
  steps.run([&] {
    automation::callMethod(page.request, "setRequestHeader", "User-Agent",
                           "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)");
  });
  steps.run([&] {
    automation::callMethod(page.request, "setRequestHeader", "Accept",
                           "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
  });
  steps.run([&] { automation::callMethod(page.request, "send"); });
  if (kind == FetcherKind::Status) steps.run([&] { page.status = automation::getProperty(page.request, "Status"); });
  steps.run([&] { page.contentType = automation::callMethod(page.request, "getResponseHeader", "content-type"); });
  // The response text is read where it is used (see responseText): this
  // step could fail only as the next one does, when there is no response.
  steps.run([&] { page.responseBody = automation::getProperty(page.request, "responseBody"); });
  return page;
}

Variant responseText(const PageExchange& exchange) { return automation::getProperty(exchange.request, "responseText"); }

void releaseRequest(PageExchange& exchange) noexcept { exchange.request.reset(); }

void detectCharset(const PageExchange& page, Variant& encode, CaughtSteps& steps) {
  std::optional<regex::EarlyRegExp> regExp;
  steps.run([&] { regExp.emplace(regex::createRegExp()); });
  steps.run([&] { use(regExp).setIgnoreCase(true); });
  steps.run([&] { use(regExp).setGlobal(true); });
  steps.run([&] { use(regExp).setPattern("charset=(.+)"); });

  bool headerDeclares = steps.test([&] {
    return automation::withText(page.contentType, [&](std::string_view text) { return use(regExp).test(text); });
  });
  if (headerDeclares) {
    steps.run([&] {
      encode.write(Variant(automation::withText(
          page.contentType, [&](std::string_view text) { return firstGroupTrimmed(use(regExp), text); })));
    });
    return;  // the content type wins: the markup is not searched
  }

  steps.run([&] { use(regExp).setMultiLine(true); });
  steps.run([&] { use(regExp).setPattern(kMarkupPattern); });
  // Each of the two steps reads the text unless the first read it: a read
  // that failed is tried again, as the steps read the response text anew.
  std::optional<Variant> text;
  const auto subject = [&]() -> const Variant& {
    if (!text) text = markupText(page);
    return *text;
  };
  bool markupDeclares = steps.test([&] {
    return automation::withText(subject(), [&](std::string_view markup) { return use(regExp).test(markup); });
  });
  if (markupDeclares) {
    steps.run([&] {
      encode.write(Variant(automation::withText(
          subject(), [&](std::string_view markup) { return firstGroupTrimmed(use(regExp), markup); })));
    });
  }
}

}  // namespace tevrak::fetch
