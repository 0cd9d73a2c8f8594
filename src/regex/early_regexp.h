// EarlyRegExp: calls on a RegExp object through the object's early-bound
// interface (regex/regexp_interface.h), for compiled callers (the link
// harvest, the fetcher's charset detection), each raising the object's
// failure as its AutomationError, as the calls by name do.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error_info.h"
#include "automation/ref.h"
#include "regex/regexp_interface.h"
#include "regex/subject.h"

namespace tevrak::regex {

class EarlyRegExp {
 public:
  // Throws the no-interface error when the object has no early-bound side.
  explicit EarlyRegExp(const automation::Ref<automation::IDispatch>& object) : object_(object.as<IRegExp>()) {}

  void setPattern(std::string_view pattern) { automation::check(object_->putPattern(pattern)); }
  void setIgnoreCase(bool value) { automation::check(object_->putIgnoreCase(value)); }
  void setGlobal(bool value) { automation::check(object_->putGlobal(value)); }
  void setMultiLine(bool value) { automation::check(object_->putMultiLine(value)); }

  bool test(Subject subject) {
    bool matched = false;
    automation::check(object_->testText(subject, &matched));
    return matched;
  }

  // Spans into subject, which must outlive them.
  std::vector<Match> execute(Subject subject) {
    std::vector<Match> matches;
    execute(subject, matches);
    return matches;
  }

  // The same into matches, whose storage is reused.
  void execute(Subject subject, std::vector<Match>& matches) {
    automation::check(object_->executeText(subject, &matches));
  }

  // Execute's first match, without searching past it.
  std::optional<Match> firstMatch(Subject subject) {
    std::optional<Match> match;
    automation::check(object_->firstMatchText(subject, &match));
    return match;
  }

  std::string removeMatches(Subject subject) {
    std::string result;
    automation::check(object_->replaceText(subject, "", &result));
    return result;
  }

 private:
  automation::Ref<IRegExp> object_;
};

// The text of capturing group index + 1 of a match, as SubMatches numbers
// them, a part of subject that is known valid UTF-8 when subject is;
// std::nullopt for a group that took no part.
inline std::optional<Subject> subMatch(const Match& match, std::size_t index, Subject subject) {
  if (index >= match.groups.size() || !match.groups[index]) return std::nullopt;
  return subject.part(match.groups[index]->begin, match.groups[index]->end);
}

}  // namespace tevrak::regex
