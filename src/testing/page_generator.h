// The pages that the benchmarks and the harvest's equality tests run on,
// generated from a fixed seed so that every run, every program and every
// peer sees the same bytes.
//
// A portal page imitates the home page of a large Chinese portal: sections
// of headlines with about one tag beginning with "<a" per 150 bytes and
// about 2,000 absolute "http://" links per megabyte. Anchors are quoted,
// unquoted and in capitals, in bold or around an image, relative, https or
// script; <abbr>, <area> and <article> begin with "<a" too. Links go to the
// portal's own subdomains, to a few hundred partners that recur, and to the
// hosts that the harvest always drops.
//
// The worst cases are the pages on which a careless engine turns slow or
// gives up: anchors without any href, one anchor whose address runs on and
// is never closed, and a huge page with a single link at its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tevrak::testing {

// The portal's own domain: its subdomains are the links that a harvest for
// this domain drops.
inline constexpr std::string_view kPortalDomain = "hao-portal.cn";

enum class PageCharset { Utf8, Gbk };

// The text (UTF-8) of a portal page whose encoding in `charset` is at least
// `size` bytes long. The page declares `charset` in a meta element. Pages of
// different sizes begin alike; every character is one that GBK encodes.
std::string portalPage(std::size_t size, PageCharset charset);

// The GBK bytes of text, which must hold only characters GBK encodes
// (as every generated page does). Throws AutomationError otherwise.
std::string encodeGbk(std::string_view text);

// About `size` bytes of portal text, in which every "<a" opens an anchor or
// one of the other tags that begin so, none with an href.
std::string anchorsWithoutHref(std::size_t size);

// About `size` bytes: a header with a few complete links, then an anchor
// whose address runs on without a space or a ">" for half the page, then
// text with tags but without "</a>".
std::string unclosedAnchor(std::size_t size);

// Exactly `size` bytes of portal text without links, ending with one link
// that the harvest lists.
std::string linkAtEnd(std::size_t size);

// The address and the anchor text of the link that ends linkAtEnd().
inline constexpr std::string_view kLastLinkAddress = "http://www.last-partner.com/";
inline constexpr std::string_view kLastLinkText = "最后的友情链接";

}  // namespace tevrak::testing
