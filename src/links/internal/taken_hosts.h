// TakenHosts: the text of the hosts getLinks has accepted, each behind a ",",
// and the test whether a host occurs anywhere in it: a plain, case-sensitive
// substring search, so a host that is part of an earlier one counts as taken.
//
// A page links to the same few partners again and again; a host once found
// in the text stays there, because the text only grows, so those answers are
// remembered and only a host not seen before costs a search of the text.
#pragma once

#include <string.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tevrak::links {

class TakenHosts {
 public:
  void add(std::string_view host) {
    text_ += ',';
    text_ += host;
    found_.emplace(host);
  }

  bool contains(std::string_view host) {
    if (found_.find(host) != found_.end()) return true;
    if (::memmem(text_.data(), text_.size(), host.data(), host.size()) == nullptr) return false;
    found_.emplace(host);
    return true;
  }

  const std::string& text() const noexcept { return text_; }

 private:
  // Looks a host up as a view, without making a string of it.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };

  std::string text_;
  std::unordered_set<std::string, Hash, std::equal_to<>> found_;  // hosts known to occur in text_
};

}  // namespace tevrak::links
