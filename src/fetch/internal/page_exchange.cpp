#include "page_exchange.h"

#include "automation/dispatch_client.h"
#include "automation/variant_coerce.h"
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
std::string firstGroupTrimmed(const Ref<automation::IDispatch>& regExp, const Variant& subject) {
  Variant matches = automation::callMethod(regExp, "Execute", subject);
  Variant match = automation::callMethod(matches.asObject(), "Item", Variant::int16(0));
  Variant subMatches = automation::getProperty(match.asObject(), "SubMatches");
  std::string group = automation::toText(automation::callMethod(subMatches.asObject(), "Item", Variant::int16(0)));
  std::size_t first = group.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return group.substr(first, group.find_last_not_of(' ') - first + 1);
}

}  // namespace

PageExchange exchangePage(FetcherKind kind, host::IServer* heldServer, const Variant& url, CaughtSteps& steps) {
  PageExchange page;
  steps.run([&] { page.request = createRequest(heldServer); });
  std::int16_t receive = kind == FetcherKind::Text ? kReceiveTimeoutText : kReceiveTimeoutStatus;
  steps.run([&] {
    automation::callMethod(page.request, "setTimeouts", Variant::int16(kResolveTimeout), Variant::int16(kConnectTimeout),
                           Variant::int16(kSendTimeout), Variant::int16(receive));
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
  steps.run([&] { page.responseText = automation::getProperty(page.request, "responseText"); });
  steps.run([&] { page.responseBody = automation::getProperty(page.request, "responseBody"); });
  return page;
}

void detectCharset(const PageExchange& page, Variant& encode, CaughtSteps& steps) {
  Ref<automation::IDispatch> regExp;
  steps.run([&] { regExp = regex::createRegExp(); });
  steps.run([&] { automation::putProperty(regExp, "IgnoreCase", Variant::boolean(true)); });
  steps.run([&] { automation::putProperty(regExp, "Global", Variant::boolean(true)); });
  steps.run([&] { automation::putProperty(regExp, "Pattern", "charset=(.+)"); });

  bool headerDeclares = steps.test(
      [&] { return automation::toBoolean(automation::callMethod(regExp, "Test", page.contentType)); });
  if (headerDeclares) {
    steps.run([&] { encode.write(Variant(firstGroupTrimmed(regExp, page.contentType))); });
    return;  // the content type wins: the markup is not searched
  }

  steps.run([&] { automation::putProperty(regExp, "MultiLine", Variant::boolean(true)); });
  steps.run([&] { automation::putProperty(regExp, "Pattern", "charset=([^><\"']+)"); });
  // The markup stage reads the response text from the request object anew.
  bool markupDeclares = steps.test([&] {
    Variant text = automation::getProperty(page.request, "responseText");
    return automation::toBoolean(automation::callMethod(regExp, "Test", text));
  });
  if (markupDeclares) {
    steps.run([&] {
      Variant text = automation::getProperty(page.request, "responseText");
      encode.write(Variant(firstGroupTrimmed(regExp, text)));
    });
  }
}

}  // namespace tevrak::fetch
