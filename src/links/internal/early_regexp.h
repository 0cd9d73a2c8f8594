// EarlyRegExp: the link harvest's calls on its RegExp object through the
// object's early-bound interface (regex/regexp_interface.h), each raising
// the object's failure as its AutomationError, as the calls by name do.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error_info.h"
#include "automation/ref.h"
#include "regex/regexp_interface.h"

namespace tevrak::links {

class EarlyRegExp {
 public:
  // Throws the no-interface error when the object has no early-bound side.
  explicit EarlyRegExp(const automation::Ref<automation::IDispatch>& object)
      : object_(object.as<regex::IRegExp>()) {}

  void setPattern(std::string_view pattern) { automation::check(object_->putPattern(pattern)); }

  bool test(std::string_view subject) {
    bool matched = false;
    automation::check(object_->testText(subject, &matched));
    return matched;
  }

  // Spans into subject, which must outlive them.
  std::vector<regex::Match> execute(std::string_view subject) {
    std::vector<regex::Match> matches;
    automation::check(object_->executeText(subject, &matches));
    return matches;
  }

  std::string removeMatches(std::string_view subject) {
    std::string result;
    automation::check(object_->replaceText(subject, "", &result));
    return result;
  }

 private:
  automation::Ref<regex::IRegExp> object_;
};

// The text of capturing group index + 1 of a match, as SubMatches numbers
// them; std::nullopt for a group that took no part.
inline std::optional<std::string_view> subMatch(const regex::Match& match, std::size_t index,
                                                std::string_view subject) {
  if (index >= match.groups.size() || !match.groups[index]) return std::nullopt;
  return match.groups[index]->in(subject);
}

}  // namespace tevrak::links
