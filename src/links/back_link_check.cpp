// wl: whether a page holds a match of a pattern, as a ready-made image tag.
#include "automation/variant.h"
#include "links/links_methods.h"
#include "page_text.h"
#include "regex/regexp_calls.h"
#include "regex/regexp_client.h"

namespace tevrak::links {

using regex::RegExp;
using regex::setPattern;
using regex::test;

using automation::Variant;

namespace {

constexpr const char* kYesTag = R"(<img src="linkimg/y.gif" />)";
constexpr const char* kNoTag = R"(<img src="linkimg/n.gif" />)";

}  // namespace

Variant wl(component::_friendLink& self, Variant& dm, Variant& u) {
  // The page's own address goes to the fetcher as it stands.
  Variant html = fetchPageText(self, u);
  const RegExp regExp = regex::createRegExp();
  automation::putProperty(regExp, "IgnoreCase", Variant::boolean(true));
  automation::putProperty(regExp, "MultiLine", Variant::boolean(true));
  automation::putProperty(regExp, "Global", Variant::boolean(true));
  // Unescaped on purpose: pages pass a pattern, usually their domain.
  setPattern(regExp, dm.target());
  return Variant(test(regExp, html) ? kYesTag : kNoTag);
}

}  // namespace tevrak::links
