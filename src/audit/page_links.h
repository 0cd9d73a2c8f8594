// PageLinks: what a partner page says about its links, read from its markup
// with a forgiving scan (no full HTML parser): every anchor's href and rel,
// and whether a robots meta element forbids following links. Anchors in
// comments, scripts and style sheets do not count, since spiders do not
// follow them; a tag cut off at the end of the page is ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::audit {

struct PageAnchor {
  std::string href;  // as written, surrounding spaces trimmed
  std::string rel;   // as written; empty when absent
  // The anchor's text without its tags, white space runs as one space, up
  // to the "</a" within kAnchorTextWindow bytes of the start tag; empty
  // without one.
  std::string text;
};

inline constexpr std::size_t kAnchorTextWindow = 4096;

// Where a script element's text stands in the page: bytes [begin, end).
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct PageLinks {
  std::vector<PageAnchor> anchors;  // in page order
  bool robotsNofollow = false;      // <meta name="robots" content="...nofollow..."> or "none"
  std::vector<TextSpan> scripts;    // the text of each script element, in page order
};

PageLinks scanPageLinks(std::string_view html);

// Whether the text of a script element of html (the page that links was
// scanned from) holds domain, ASCII case ignored: a link written by script.
bool scriptsHold(const PageLinks& links, std::string_view html, std::string_view domain);

// Whether an X-Robots-Tag header forbids following the page's links, as a
// robots meta element's "nofollow" or "none" does: for every crawler, or
// for Baiduspider or Googlebot when the header names its crawler
// ("googlebot: nofollow"). Several directives are separated by commas.
bool robotsTagForbidsFollowing(std::string_view header);

// How a page's link back to domain is marked, judged on the anchors whose
// href holds domain (ASCII case ignored, so the http and https forms, "www."
// and a trailing slash all count).
struct BackLinkMarkup {
  bool anchorFound = false;
  // The text of the first anchor that links back; empty without one.
  std::string anchorText;
  // The first qualifying mark: the rel tokens among "nofollow", "sponsored"
  // and "ugc" of the first back-link anchor that has any, in the order
  // written ("ugc nofollow"), else "meta robots" for a page-wide nofollow
  // (readBackLinkMarkup leaves the X-Robots-Tag header to its caller).
  // nullopt when the link back is followed, or when there is none.
  std::optional<std::string> nofollow;
};

BackLinkMarkup readBackLinkMarkup(const PageLinks& links, std::string_view domain);

// The anchors that lead to another site than pageHost: absolute http and
// https addresses (and "//host" ones) whose host is neither pageHost nor
// shares its name once a leading "www." is dropped from both, nor is a
// subdomain of that name. Each anchor counts, repeated ones too.
std::size_t countOutboundLinks(const PageLinks& links, std::string_view pageHost);

// The host of an absolute address, lower-cased, without user, port, path,
// query or fragment; nullopt for relative addresses and other schemes.
std::optional<std::string> hostOfAddress(std::string_view address);

}  // namespace tevrak::audit
