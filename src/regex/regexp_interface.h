// IRegExp: the RegExp object's early-bound interface, for compiled callers
// that call it thousands of times per page. It offers the members of the
// dispatch interface with plain types: subjects are read where they stand,
// and Execute answers with byte spans of its subject instead of a collection
// of objects, so walking the matches of a page makes no object per match.
// The subject of executeText must outlive the spans. A subject known to be
// valid UTF-8 (regex/subject.h) is searched without a new check.
//
// Each method behaves as the member of the same name reached by Invoke: the
// same compilation, flags and errors. A failure returns its status and
// leaves the description in the thread's error information, so
// automation::check() raises the same code and description.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"
#include "regex/compiled_pattern.h"
#include "regex/subject.h"

namespace tevrak::regex {

class IRegExp : public automation::IDispatch {
 public:
  static constexpr automation::Guid kIid = automation::makeGuid("{4F83C681-27CB-4756-A7D7-465DAAD57921}");
  using Base = automation::IDispatch;

  virtual automation::HResult putPattern(std::string_view pattern) noexcept = 0;
  virtual automation::HResult putIgnoreCase(bool value) noexcept = 0;
  virtual automation::HResult putGlobal(bool value) noexcept = 0;
  virtual automation::HResult putMultiLine(bool value) noexcept = 0;

  // Test: *matched says whether the pattern matches anywhere in subject.
  virtual automation::HResult testText(Subject subject, bool* matched) noexcept = 0;
  // Execute: every match from left to right when Global is set, else the
  // first one; *matches is replaced (emptied on failure), and its elements
  // are reused, so a caller that keeps one vector allocates once.
  virtual automation::HResult executeText(Subject subject, std::vector<Match>* matches) noexcept = 0;
  // Execute's first match, Item(0), found without searching past it: the
  // same whether Global is set or not; std::nullopt when there is none.
  virtual automation::HResult firstMatchText(Subject subject, std::optional<Match>* match) noexcept = 0;
  // Replace: subject with the first match, or every match when Global is
  // set, replaced; *result is replaced.
  virtual automation::HResult replaceText(Subject subject, std::string_view replacement,
                                          std::string* result) noexcept = 0;

 protected:
  ~IRegExp() = default;
};

}  // namespace tevrak::regex
