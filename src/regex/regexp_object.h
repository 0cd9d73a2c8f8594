// RegExpObject: the RegExp automation object on CompiledPattern. Members by
// name: the properties Pattern, IgnoreCase, Global, MultiLine, and the
// methods Test(subject), Execute(subject) and Replace(subject, replacement).
// The pattern is compiled when it is first used after a change of Pattern,
// IgnoreCase or MultiLine; the object keeps its last few compiled patterns,
// so a caller that switches between a handful of patterns (as the link
// harvest does for every link) compiles each once. A pattern that does not
// compile makes Test, Execute and Replace fail with the compile error.
// Subjects are read as text (Empty is the empty text). The same members are
// early-bound through IRegExp (regexp_interface.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/implements.h"
#include "automation/module_count.h"
#include "regex/compiled_pattern.h"
#include "regex/regexp_interface.h"

namespace tevrak::regex {

class RegExpObject final : public automation::Implements<RegExpObject, IRegExp> {
 public:
  explicit RegExpObject(automation::ModuleCount& module) : Implements(module) {}

  automation::HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override;
  automation::HResult invoke(automation::DispId id, automation::InvokeKind kind,
                             std::span<automation::Variant> arguments, automation::Variant* result) noexcept override;

  automation::HResult putPattern(std::string_view pattern) noexcept override;
  automation::HResult putIgnoreCase(bool value) noexcept override;
  automation::HResult putGlobal(bool value) noexcept override;
  automation::HResult putMultiLine(bool value) noexcept override;
  automation::HResult testText(Subject subject, bool* matched) noexcept override;
  automation::HResult executeText(Subject subject, std::vector<Match>* matches) noexcept override;
  automation::HResult firstMatchText(Subject subject, std::optional<Match>* match) noexcept override;
  automation::HResult replaceText(Subject subject, std::string_view replacement, std::string* result) noexcept override;

  void setPattern(std::string pattern);
  const std::string& pattern() const noexcept { return pattern_; }
  void setIgnoreCase(bool value);
  bool ignoreCase() const noexcept { return options_.ignoreCase; }
  void setMultiLine(bool value);
  bool multiLine() const noexcept { return options_.multiLine; }
  void setGlobal(bool value) noexcept { global_ = value; }
  bool global() const noexcept { return global_; }

  bool test(Subject subject);
  automation::Variant execute(std::shared_ptr<const std::string> subject);
  // Replaces matches, reusing its elements (emptied on failure).
  void matches(Subject subject, std::vector<Match>& matches);
  std::string replace(Subject subject, std::string_view replacement);

 private:
  struct CompiledEntry {
    std::string pattern;
    PatternOptions options;
    CompiledPattern compiled;
  };

  const CompiledPattern& compiled();
  std::string pattern_;
  PatternOptions options_;
  bool global_ = false;
  const CompiledPattern* current_ = nullptr;  // into recent_, for pattern_ and options_
  std::vector<CompiledEntry> recent_;         // in the order they were compiled, but for replacements
  std::size_t oldest_ = 0;                    // the entry to replace once recent_ is full
};

}  // namespace tevrak::regex
