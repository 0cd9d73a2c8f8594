/*
 * Runs short inline pages through the markup scan and checks what is then read from the result:
 * how the link back is marked, its text, the outbound count and whether a script holds the domain.
 * A PageLinks from scanPageLinks is the input of those readers, while the host and X-Robots-Tag
 * checks take plain strings. Most tests are tables whose assertions print the failing input. The
 * tests share no mutable state, so their order does not matter.
 */
#include "audit/page_links.h"

#include <gtest/gtest.h>

namespace tevrak::audit {
namespace {

constexpr const char* kDomain = "chayuan.example";

// The scanned PageLinks is a temporary that ends with this statement; the markup can outlive it
// because it owns its strings.
BackLinkMarkup markupOf(std::string_view html) { return readBackLinkMarkup(scanPageLinks(html), kDomain); }

TEST(PageLinksTest, NofollowMarksOnTheLinkBack) {
  struct Case {
    const char* html;
    bool anchorFound;
    // nullopt stands both for a followed link and for no link at all, so anchorFound is needed
    // beside it to tell the two apart.
    std::optional<std::string> nofollow;
  };
  // Expected marks are lower-case and hold just the qualifying tokens: REL='external NoFollow'
  // gives "nofollow", and "noopener noreferrer" gives nullopt. In the last case the page-wide
  // nofollow goes unreported, because there is no link back for it to apply to.
  const Case cases[] = {
      {R"(<a href="http://www.chayuan.example/">茶园网</a>)", true, std::nullopt},
      {R"(<a href="https://chayuan.example">x</a>)", true, std::nullopt},
      {R"(<a href="http://www.chayuan.example/" rel="nofollow">x</a>)", true, "nofollow"},
      {R"(<A HREF='HTTP://WWW.CHAYUAN.EXAMPLE/' REL='external NoFollow'>x</A>)", true, "nofollow"},
      {R"(<a href=http://chayuan.example/ rel=sponsored>x</a>)", true, "sponsored"},
      {R"(<a rel="ugc nofollow" href="http://chayuan.example/">x</a>)", true, "ugc nofollow"},
      {R"(<a href="http://chayuan.example/" rel="noopener noreferrer">x</a>)", true, std::nullopt},
      // A mark on another anchor, or inside another attribute, does not count.
      {R"(<a href="http://other.example/" rel="nofollow">o</a><a href="http://chayuan.example/">x</a>)", true,
       std::nullopt},
      {R"(<a title="rel=nofollow" href="http://chayuan.example/">x</a>)", true, std::nullopt},
      // The first marked back link decides; a later followed one does not undo it.
      {R"(<a href="http://chayuan.example/" rel="ugc">a</a><a href="http://chayuan.example/b">b</a>)", true, "ugc"},
      // A page-wide robots rule, in either form.
      {R"(<meta name="robots" content="index, nofollow"><a href="http://chayuan.example/">x</a>)", true, "meta robots"},
      {R"(<META NAME="Robots" CONTENT="none"><a href="http://chayuan.example/">x</a>)", true, "meta robots"},
      {R"(<meta name="description" content="nofollow"><a href="http://chayuan.example/">x</a>)", true, std::nullopt},
      // Links spiders never see.
      {R"(<!-- <a href="http://chayuan.example/">x</a> -->)", false, std::nullopt},
      {R"(<script>document.write('<a href="http://chayuan.example/">x</a>');</script>)", false, std::nullopt},
      {R"(<style>a[href="http://chayuan.example/"]{}</style>)", false, std::nullopt},
      {R"(<p>茶园网 chayuan.example</p>)", false, std::nullopt},
      {R"(<meta name="robots" content="nofollow"><p>no link</p>)", false, std::nullopt},
  };
  for (const Case& c : cases) {
    const BackLinkMarkup markup = markupOf(c.html);
    EXPECT_EQ(markup.anchorFound, c.anchorFound) << c.html;
    EXPECT_EQ(markup.nofollow, c.nofollow) << c.html;
  }
}

TEST(PageLinksTest, TheLinkBacksTextIsTheFirstBackLinkAnchors) {
  // In the first case the other site's anchor is passed over, the b tags drop out, the white space
  // at the line break becomes one space and the ends are trimmed, which leaves "茶园 网". An anchor
  // holding just an image gives the same empty text as a page without a link back.
  const std::pair<const char*, const char*> cases[] = {
      {R"(<a href="http://other.example/">别处</a><a href="http://chayuan.example/"> 茶园
 <b>网</b> </a><a href="http://chayuan.example/b">第二</a>)",
       "茶园 网"},
      {R"(<a href="http://chayuan.example/"><img src="logo.png"></a>)", ""},
      {R"(<a href="http://other.example/">别处</a>)", ""},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(markupOf(html).anchorText, text) << html;
}

TEST(PageLinksTest, PagesCutOffMidTagKeepWhatCameBefore) {
  const std::string page = R"(<a href="http://chayuan.example/">x</a><a href="http://other.example/" rel="nofol)";
  // Tries every cut, from the empty page to the whole text. The second start tag has no closing
  // ">" at any length, so more than one anchor would mean that a partial tag was accepted.
  for (std::size_t length = 0; length <= page.size(); ++length) {
    const PageLinks links = scanPageLinks(std::string_view(page).substr(0, length));
    EXPECT_LE(links.anchors.size(), 1u) << length;
  }
  EXPECT_EQ(scanPageLinks(page).anchors.size(), 1u);
  EXPECT_EQ(scanPageLinks("<a href=\"http://chayuan.example/\"").anchors.size(), 0u);
  // An unclosed comment or script reaches to the end of the page, so the anchors inside it do not
  // count.
  EXPECT_EQ(scanPageLinks("<!-- never closed <a href=\"http://x/\">").anchors.size(), 0u);
  EXPECT_EQ(scanPageLinks("<script><a href=\"http://x/\">").anchors.size(), 0u);
  // A "<" that starts no tag must not swallow what follows: the one in "a < b" and the first of
  // "<<a" are passed over, and the anchor is still found.
  EXPECT_EQ(scanPageLinks("a < b and <<a href=\"http://x/\">x</a>").anchors.size(), 1u);
}

TEST(PageLinksTest, OutboundLinksLeaveTheSite) {
  const PageLinks links = scanPageLinks(R"html(
    <a href="/guilin/">relative</a>
    <a href="guilin.html">relative</a>
    <a href="http://www.shanshui.example/a">own host</a>
    <a href="http://shanshui.example/">own name without www</a>
    <a href="http://bbs.shanshui.example/">own subdomain</a>
    <a href="mailto:me@shanshui.example">mail</a>
    <a href="javascript:void(0)">script</a>
    <a href="#top">fragment</a>
    <a href="http://chayuan.example/">out 1</a>
    <a href="https://hotel.example/">out 2</a>
    <a href="//cdn.example/x">out 3</a>
    <a href="HTTP://MAP.EXAMPLE:8080/">out 4</a>
    <a href="http://map.example:8080/other">out 5, repeated host</a>
    <a href="http://notshanshui.example/">out 6, only ends alike</a>
    <a name="anchor-without-href">no href</a>)html");
  EXPECT_EQ(countOutboundLinks(links, "www.shanshui.example"), 6u);
  EXPECT_EQ(countOutboundLinks(links, "shanshui.example:80"), 6u);
}

TEST(PageLinksTest, HostOfAddress) {
  const auto check = [](std::string_view address, std::optional<std::string> expected) {
    EXPECT_EQ(hostOfAddress(address), expected) << address;
  };
  check("http://www.Example.com/path?q#f", "www.example.com");
  // The colon in "user:pw" comes before the "@", so it must not be taken for the start of the
  // port.
  check("https://user:pw@example.com:8443/", "example.com");
  check("//cdn.example", "cdn.example");
  check("http://example.com?x=1", "example.com");
  // An address with a scheme but an empty host gives nullopt, not an empty string.
  check("http:///nohost", std::nullopt);
  check("/relative", std::nullopt);
  check("ftp://example.com/", std::nullopt);
}

TEST(PageLinksTest, ScriptsHoldTheDomainOnlyInsideScriptElements) {
  const std::string html = R"html(<p>home.example in the text</p><!-- home.example in a comment -->
    <script>var a = 1;</script><SCRIPT>document.write('<a href="http://HOME.example/">x</a>')</SCRIPT>)html";
  // The scan keeps byte offsets, not script text, so the same html has to be passed again. The
  // first script lacks the domain, which makes the search go on to the second.
  EXPECT_TRUE(scriptsHold(scanPageLinks(html), html, "home.example"));
  const std::string textOnly = "<p>home.example</p><script>var a = 'elsewhere';</script><!-- home.example -->";
  EXPECT_FALSE(scriptsHold(scanPageLinks(textOnly), textOnly, "home.example"));
  // A script cut off at the end of the page still counts up to there.
  const std::string cut = "<script>location = 'http://home.example/'";
  EXPECT_TRUE(scriptsHold(scanPageLinks(cut), cut, "home.example"));
  // An empty domain would be found in any text, so it has to be answered with false.
  EXPECT_FALSE(scriptsHold(scanPageLinks(cut), cut, ""));
}

TEST(PageLinksTest, XRobotsTagNofollowForUsOrForEveryone) {
  const auto check = [](std::string_view header, bool expected) {
    EXPECT_EQ(robotsTagForbidsFollowing(header), expected) << header;
  };
  check("nofollow", true);
  check("noindex, NOFOLLOW", true);
  check("none", true);
  check("googlebot: nofollow", true);
  // A crawler's name holds beyond the comma: nofollow still belongs to Baiduspider here, until
  // another name replaces it, as googlebot does after bingbot below.
  check("Baiduspider: noindex, nofollow", true);
  check("bingbot: nofollow", false);
  check("bingbot: noindex, googlebot: nofollow", true);
  // The colon after max-snippet introduces a value, not a crawler, so the nofollow after it still
  // applies to everyone.
  check("max-snippet: 20, nofollow", true);
  check("noindex", false);
  check("unavailable_after: 25 Jun 2010 15:00:00 PST", false);
  check("", false);
}

}  // namespace
}  // namespace tevrak::audit
