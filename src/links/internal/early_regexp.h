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
#include "regex/subject.h"

namespace tevrak::links {

class EarlyRegExp {
 public:
  // Throws the no-interface error when the object has no early-bound side.
  explicit EarlyRegExp(const automation::Ref<automation::IDispatch>& object)
      : object_(object.as<regex::IRegExp>()) {}

  void setPattern(std::string_view pattern) { automation::check(object_->putPattern(pattern)); }

  bool test(regex::Subject subject) {
    bool matched = false;
    automation::check(object_->testText(subject, &matched));
    return matched;
  }

  // Spans into subject, which must outlive them.
  std::vector<regex::Match> execute(regex::Subject subject) {
    std::vector<regex::Match> matches;
    execute(subject, matches);
    return matches;
  }

  // The same into matches, whose storage is reused.
  void execute(regex::Subject subject, std::vector<regex::Match>& matches) {
    automation::check(object_->executeText(subject, &matches));
  }

  std::string removeMatches(regex::Subject subject) {
    std::string result;
    automation::check(object_->replaceText(subject, "", &result));
    return result;
  }

 private:
  automation::Ref<regex::IRegExp> object_;
};

// The text of capturing group index + 1 of a match, as SubMatches numbers
// them, a part of subject that is known valid UTF-8 when subject is;
// std::nullopt for a group that took no part.
inline std::optional<regex::Subject> subMatch(const regex::Match& match, std::size_t index,
                                              regex::Subject subject) {
  if (index >= match.groups.size() || !match.groups[index]) return std::nullopt;
  return subject.part(match.groups[index]->begin, match.groups[index]->end);
}

}  // namespace tevrak::links
