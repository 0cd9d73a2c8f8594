// getHTML and getHTML2: fetch a page, find its charset, return its text.
#include <array>

#include "automation/variant_coerce.h"
#include "fetch/fetch_methods.h"
#include "internal/page_exchange.h"

namespace tevrak::fetch {

using automation::Variant;
using automation::VariantArray;

namespace {

constexpr const char* kFailureText = "错误";
constexpr const char* kFailureCharset = "utf-8";

Variant pair(Variant first, Variant second) { return Variant(VariantArray({std::move(first), std::move(second)})); }

bool namesUtf8(const Variant& encode) { return automation::toLowerAscii(automation::toText(encode)) == "utf-8"; }

// The decoder, called on this object through its interface; its failure is
// raised here with the decoder's own code and description.
Variant decodeThroughSelf(component::_friendLink& self, Variant& body, Variant& encode) {
  Variant decoded;
  automation::check(self.bianma(&body, &encode, &decoded));
  return decoded;
}

}  // namespace

Variant getHTML(component::_friendLink& self, host::IServer* heldServer, Variant& url, Variant& encode) {
  CaughtSteps steps;
  PageExchange page = exchangePage(FetcherKind::Text, heldServer, url, steps);
  detectCharset(page, encode, steps);
  if (steps.anyFailed()) return pair(Variant(kFailureText), Variant(kFailureCharset));
  // Catching has stopped: from here a failure reaches the caller.
  if (namesUtf8(encode)) return pair(responseText(page), encode.target());
  releaseRequest(page);
  Variant decoded = decodeThroughSelf(self, page.responseBody, encode);
  return pair(std::move(decoded), encode.target());
}

Variant getHTML2(component::_friendLink& self, host::IServer* heldServer, Variant& url, Variant& encode) {
  CaughtSteps steps;
  PageExchange page = exchangePage(FetcherKind::Status, heldServer, url, steps);
  detectCharset(page, encode, steps);
  if (steps.anyFailed()) return pair(Variant::int16(1), Variant(steps.mostRecentFailure()->description()));

  bool notOk = steps.test([&] { return !automation::looselyEquals(page.status, Variant::int16(200)); });
  if (notOk) {
    // Still catching: a decoder failure here leaves the result Empty.
    Variant result;
    releaseRequest(page);
    steps.run([&] {
      Variant decoded = decodeThroughSelf(self, page.responseBody, encode);
      result = pair(Variant::int16(1), Variant("HTTPstatus:" + automation::toText(page.status) + "<br/><br/>" +
                                               automation::toText(decoded)));
    });
    return result;
  }

  bool utf8 = true;  // a comparison that fails counts as equal
  steps.run([&] { utf8 = namesUtf8(encode); });
  // Catching stops here.
  if (utf8) return pair(Variant::int16(0), responseText(page));
  releaseRequest(page);
  return pair(Variant::int16(0), decodeThroughSelf(self, page.responseBody, encode));
}

}  // namespace tevrak::fetch
