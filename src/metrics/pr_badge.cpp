// pr: the badge frame, a fixed markup that crops the page whose address the
// PR-code service gives for a domain to a 20 by 20 pixel window.
#include <string>
#include <string_view>

#include "automation/variant_coerce.h"
#include "metrics/metrics_methods.h"
#include "metrics/service_hosts.h"
#include "status_pair.h"

namespace tevrak::metrics {

using automation::Variant;

namespace {

constexpr std::string_view kFrameOpening =
    R"(<span style="float:left;width:20px;height:20px;overflow:hidden;position:relative">)"
    R"(<iframe style="position:absolute;left:-62px;width:90px;height:20px;border:0;" MARGINHEIGHT=0 id=prframe2 )"
    R"(MARGINWIDTH=0 FRAMEBORDER=0 frameborder=0 scrolling=no  src=")";
constexpr std::string_view kFrameClosing = R"("></iframe></span>)";

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && automation::toLowerAscii(text.substr(0, prefix.size())) == prefix;
}

// The answer becomes the frame's source in the reader's browser, so only a
// web address may go there: a "javascript:", "data:" or "vbscript:" address
// would run script in the page that prints the badge. The browser drops
// leading white space, and so does this test.
bool isWebAddress(std::string_view answer) {
  const std::size_t start = answer.find_first_not_of(" \t\n\r\f\v");
  if (start == std::string_view::npos) return false;
  answer.remove_prefix(start);
  return startsWithIgnoringAsciiCase(answer, "http://") || startsWithIgnoringAsciiCase(answer, "https://");
}

}  // namespace

Variant pr(component::_friendLink& self, Variant& dm, Variant& /*none*/) {
  const Variant pair = fetchStatusPair(
      self, serviceOrigin(Service::PrCode) + "/api/prcode.php?domain=" + automation::toText(dm), "utf-8");
  if (fetchFailed(pair)) return Variant("E");
  const std::string answer = automation::toText(pairText(pair));
  // An empty answer still gets its frame, with an empty source.
  if (!answer.empty() && !isWebAddress(answer)) return Variant("E");
  std::string frame(kFrameOpening);
  frame += automation::replaceAll(answer, "\"", "&quot;");
  frame += kFrameClosing;
  return Variant(std::move(frame));
}

}  // namespace tevrak::metrics
