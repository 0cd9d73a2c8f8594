/*
 * Reads a page's HTML in one pass and answers questions about its links from what that pass
 * collected. scanPageLinks gathers the anchors, the robots meta verdict and the spans of script
 * text; readBackLinkMarkup, scriptsHold and countOutboundLinks then work from that PageLinks
 * without parsing tags again. Script spans are offsets, so scriptsHold needs the same html that
 * was scanned. robotsTagForbidsFollowing stands apart and reads a header's directives.
 */
#include "audit/page_links.h"

#include <algorithm>
#include <cctype>

#include "automation/text_compare.h"
#include "automation/variant_coerce.h"

namespace tevrak::audit {

namespace {

using automation::lowerAscii;

std::string lowered(std::string_view text) { return automation::toLowerAscii(text); }

bool isHtmlSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Only text is lowered, so prefix must be in lower case already.
bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.empty()) return from;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (startsWithNoCase(text.substr(i), needle)) return i;
  }
  return std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isHtmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isHtmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> result;
  std::string current;
  for (char c : text) {
    if (isHtmlSpace(c) || c == ',') {
      if (!current.empty()) result.push_back(std::move(current));
      current.clear();
    } else {
      current += lowerAscii(c);
    }
  }
  if (!current.empty()) result.push_back(std::move(current));
  return result;
}

struct Attribute {
  std::string name;  // lower case
  std::string value;
};

// One start tag: its lower-case name and attributes, and where it ends.
struct Tag {
  std::string name;
  std::vector<Attribute> attributes;
  std::size_t end = 0;  // just past the ">"
};

// Reads the tag that starts with "<" at `start`; nullopt when the page ends
// before its ">".
std::optional<Tag> readTag(std::string_view html, std::size_t start) {
  Tag tag;
  std::size_t i = start + 1;
  while (i < html.size() && !isHtmlSpace(html[i]) && html[i] != '>' && html[i] != '/')
    tag.name += lowerAscii(html[i++]);
  while (i < html.size()) {
    while (i < html.size() && (isHtmlSpace(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) return std::nullopt;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    Attribute attribute;
    while (i < html.size() && !isHtmlSpace(html[i]) && html[i] != '=' && html[i] != '>') {
      attribute.name += lowerAscii(html[i++]);
    }
    while (i < html.size() && isHtmlSpace(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && isHtmlSpace(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        // A quoted value may hold ">" and spaces. A quote that is never closed leaves the tag
        // without an end, so the whole read fails.
        const std::size_t close = html.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        attribute.value = std::string(html.substr(i, close - i));
        i = close + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < html.size() && !isHtmlSpace(html[i]) && html[i] != '>') ++i;
        attribute.value = std::string(html.substr(valueStart, i - valueStart));
      }
    }
    // A stray "=" gives an attribute without a name; it is read past and dropped, so the loop
    // still moves on.
    if (!attribute.name.empty()) tag.attributes.push_back(std::move(attribute));
  }
  return std::nullopt;
}

std::optional<std::string> attributeOf(const Tag& tag, std::string_view name) {
  // When an attribute is repeated the first one counts, as in HTML parsers.
  for (const Attribute& attribute : tag.attributes) {
    if (attribute.name == name) return attribute.value;
  }
  return std::nullopt;
}

bool forbidsFollowing(const Tag& meta) {
  const auto name = attributeOf(meta, "name");
  if (!name || lowered(trimmed(*name)) != "robots") return false;
  // A meta without content yields no tokens and forbids nothing; "none" stands for noindex and
  // nofollow together.
  for (const std::string& token : tokens(attributeOf(meta, "content").value_or(""))) {
    if (token == "nofollow" || token == "none") return true;
  }
  return false;
}

// Where the raw text of a script or style element ends: past its end tag,
// or the end of the page.
std::size_t skipRawText(std::string_view html, std::size_t from, std::string_view name) {
  // name must be in lower case for findNoCase; scanPageLinks passes one that readTag has lowered.
  const std::string endTag = "</" + std::string(name);
  const std::size_t close = findNoCase(html, endTag, from);
  if (close == std::string_view::npos) return html.size();
  const std::size_t end = html.find('>', close);
  return end == std::string_view::npos ? html.size() : end + 1;
}

bool isTagStart(std::string_view html, std::size_t at) {
  // The cast keeps bytes above 127 from reaching isalpha as negative values, which would be
  // undefined. End tags, a doctype and a lone "<" as in "a < b" are refused.
  return at + 1 < html.size() && std::isalpha(static_cast<unsigned char>(html[at + 1]));
}

std::string_view withoutWww(std::string_view host) {
  if (host.starts_with("www.")) host.remove_prefix(4);
  return host;
}

// The text between an anchor's start tag and its end tag, tags dropped;
// looked for in a bounded window, so a page of unclosed anchors costs no
// more than a page of closed ones.
std::string anchorText(std::string_view html, std::size_t from) {
  const std::string_view window = html.substr(from, kAnchorTextWindow);
  const std::size_t close = findNoCase(window, "</a");
  if (close == std::string_view::npos) return {};
  std::string text;
  // A run of white space is held back as one pending space and written only before the next
  // character, so "  Foo   bar " gives "Foo bar" without a trim at the end.
  bool inTag = false, space = false;
  for (char c : window.substr(0, close)) {
    if (c == '<') inTag = true;
    if (!inTag) {
      if (isHtmlSpace(c)) {
        space = !text.empty();
      } else {
        if (space) text += ' ';
        space = false;
        text += c;
      }
    }
    if (c == '>') inTag = false;
  }
  return text;
}

}  // namespace

PageLinks scanPageLinks(std::string_view html) {
  PageLinks links;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.substr(i).starts_with("<!--")) {
      const std::size_t close = html.find("-->", i + 4);
      // An unclosed comment hides the rest of the page, so the scan ends with what it has.
      if (close == std::string_view::npos) break;
      i = close + 3;
      continue;
    }
    if (!isTagStart(html, i)) {
      ++i;
      continue;
    }
    const auto tag = readTag(html, i);
    if (!tag) break;
    // Moves past the start tag only, so tags inside an anchor's content are still scanned.
    i = tag->end;
    if (tag->name == "a") {
      if (const auto href = attributeOf(*tag, "href")) {
        links.anchors.push_back(
            {std::string(trimmed(*href)), attributeOf(*tag, "rel").value_or(""), anchorText(html, tag->end)});
      }
    } else if (tag->name == "meta") {
      links.robotsNofollow = links.robotsNofollow || forbidsFollowing(*tag);
    } else if (tag->name == "script" || tag->name == "style") {
      const std::size_t begin = i;
      // Markup inside scripts and styles is jumped over, so an anchor written in a script's string
      // is not taken for a link. Only the spans of scripts are kept, for scriptsHold.
      i = skipRawText(html, i, tag->name);
      if (tag->name == "script") links.scripts.push_back({begin, i});
    }
  }
  return links;
}

BackLinkMarkup readBackLinkMarkup(const PageLinks& links, std::string_view domain) {
  BackLinkMarkup markup;
  const std::string wanted = lowered(domain);
  for (const PageAnchor& anchor : links.anchors) {
    // An empty domain would be found in every href, so it is made to match none.
    if (wanted.empty() || lowered(anchor.href).find(wanted) == std::string::npos) continue;
    if (!markup.anchorFound) markup.anchorText = anchor.text;
    markup.anchorFound = true;
    // The text comes from the first matching anchor, the marks from the first one that has any: an
    // unmarked link followed by one with rel="ugc noopener" gives the first link's text and "ugc".
    if (markup.nofollow) continue;
    std::string marks;
    for (const std::string& token : tokens(anchor.rel)) {
      if (token != "nofollow" && token != "sponsored" && token != "ugc") continue;
      if (!marks.empty()) marks += ' ';
      marks += token;
    }
    if (!marks.empty()) markup.nofollow = std::move(marks);
  }
  // The page-wide rule is reported only when no matching anchor carries a mark of its own.
  if (markup.anchorFound && !markup.nofollow && links.robotsNofollow) markup.nofollow = "meta robots";
  return markup;
}

bool scriptsHold(const PageLinks& links, std::string_view html, std::string_view domain) {
  if (domain.empty()) return false;
  const std::string wanted = lowered(domain);
  for (const TextSpan& script : links.scripts) {
    if (script.begin >= script.end || script.end > html.size()) continue;
    if (findNoCase(html.substr(script.begin, script.end - script.begin), wanted) != std::string_view::npos) return true;
  }
  return false;
}

bool robotsTagForbidsFollowing(std::string_view header) {
  // "googlebot: noindex, nofollow": a crawler's name before a colon applies
  // the directives after it to that crawler, up to the next name.
  bool forUs = true;
  std::size_t start = 0;
  // start may equal the size, which gives one empty last directive; end + 1 then passes the size
  // and ends the loop.
  while (start <= header.size()) {
    std::size_t end = header.find(',', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view directive = trimmed(header.substr(start, end - start));
    if (const std::size_t colon = directive.find(':'); colon != std::string_view::npos) {
      const std::string agent = lowered(trimmed(directive.substr(0, colon)));
      // A directive with a value ("max-snippet: 20", "unavailable_after: ...") names no crawler.
      if (agent.find_first_of("-_ ") == std::string::npos) {
        // forUs holds until the next name: "otherbot: noindex, nofollow" leaves it false for both
        // directives and the answer is false, while with googlebot the second directive returns
        // true.
        forUs = agent == "baiduspider" || agent == "googlebot";
        directive = trimmed(directive.substr(colon + 1));
      }
    }
    const std::string word = lowered(directive);
    if (forUs && (word == "nofollow" || word == "none")) return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::string> hostOfAddress(std::string_view address) {
  address = trimmed(address);
  std::size_t start = 0;
  if (startsWithNoCase(address, "http://")) {
    start = 7;
  } else if (startsWithNoCase(address, "https://")) {
    start = 8;
  } else if (address.starts_with("//")) {
    start = 2;
  } else {
    return std::nullopt;
  }
  std::string_view rest = address.substr(start);
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // The colons of a bracketed IPv6 address are part of it, so such a host is left uncut.
  if (!rest.starts_with('[')) rest = rest.substr(0, rest.find(':'));
  if (rest.empty()) return std::nullopt;
  return lowered(rest);
}

std::size_t countOutboundLinks(const PageLinks& links, std::string_view pageHost) {
  const std::string own = lowered(withoutWww(pageHost.substr(0, pageHost.find(':'))));
  // The leading dot makes "blog.p.example" the page's own but leaves "notp.example" outbound when
  // own is "p.example".
  const std::string ownSuffix = "." + own;
  std::size_t count = 0;
  for (const PageAnchor& anchor : links.anchors) {
    const auto host = hostOfAddress(anchor.href);
    // Relative links, mailto: and the like have no host here and are not outbound.
    if (!host) continue;
    const std::string_view name = withoutWww(*host);
    if (name == own || name.ends_with(ownSuffix)) continue;
    ++count;
  }
  return count;
}

}  // namespace tevrak::audit
