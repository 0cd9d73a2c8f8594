// TakenHosts: the text of the hosts getLinks has accepted, each behind a ",",
// and the test whether a host occurs anywhere in it: a plain, case-sensitive
// substring search, so a host that is part of an earlier one counts as taken.
//
// A page links to the same partners again and again. A host once found in
// the text stays there, because the text only grows, so those answers are
// remembered; and a host with three bytes in a row that stand nowhere side
// by side in the text cannot occur in it, which spares most new hosts the
// search. Both shortcuts give the search's own answer.
//
// The search itself reads the text while that costs, all told, no more than
// a few times what building a suffix automaton of the text would; from then
// on it walks the automaton, brought up to date when a search needs it. So a
// page of many thousand distinct hosts (where most triples stand somewhere)
// costs time linear in its hosts' length, not in their number times the
// text's, and a page of a few hundred builds no automaton.
#pragma once

#include <string.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "substring_index.h"

namespace tevrak::links {

class TakenHosts {
 public:
  void add(std::string_view host) {
    const std::size_t before = text_.size();
    text_ += ',';
    text_ += host;
    // The new triples, those that straddle the old end included.
    for (std::size_t at = before >= 2 ? before - 2 : 0; at + 3 <= text_.size(); ++at) {
      triples_.set(tripleHash(text_.data() + at));
    }
    found_.emplace(host);
  }

  bool contains(std::string_view host) {
    if (found_.find(host) != found_.end()) return true;
    for (std::size_t at = 0; at + 3 <= host.size(); ++at) {
      if (!triples_.test(tripleHash(host.data() + at))) return false;
    }
    if (!occursInText(host)) return false;
    found_.emplace(host);
    return true;
  }

  const std::string& text() const noexcept { return text_; }

 private:
  // Bytes that the plain searches may read, all told, per byte of the text,
  // before the automaton takes over (about what its building costs).
  static constexpr std::size_t kSearchedPerByte = 256;

  bool occursInText(std::string_view host) {
    if (!indexing_) {
      searched_ += text_.size();
      indexing_ = searched_ > kSearchedPerByte * text_.size();
    }
    if (!indexing_) return ::memmem(text_.data(), text_.size(), host.data(), host.size()) != nullptr;
    index_.append(std::string_view(text_).substr(indexed_));
    indexed_ = text_.size();
    return index_.contains(host);
  }

  static constexpr std::size_t kTripleBits = std::size_t{1} << 16;

  static std::size_t tripleHash(const char* bytes) noexcept {
    const std::uint32_t triple = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
                                 static_cast<unsigned char>(bytes[2]);
    return (triple * 2654435761u) >> 16;
  }

  // Looks a host up as a view, without making a string of it.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };

  std::string text_;
  std::unordered_set<std::string, Hash, std::equal_to<>> found_;  // hosts known to occur in text_
  std::bitset<kTripleBits> triples_;                              // hashes of the triples of text_
  std::size_t searched_ = 0;                                      // bytes read by plain searches
  bool indexing_ = false;
  SubstringIndex index_;  // of text_ up to indexed_
  std::size_t indexed_ = 0;
};

}  // namespace tevrak::links
