// RegExpObject: the RegExp automation object on CompiledPattern. Members by
// name: the properties Pattern, IgnoreCase, Global, MultiLine, and the
// methods Test(subject), Execute(subject) and Replace(subject, replacement).
// The pattern is compiled when it is first used after a change of Pattern,
// IgnoreCase or MultiLine; the object keeps its last few compiled patterns,
// so a caller that switches between a handful of patterns (as the link
// harvest does for every link) compiles each once. A pattern that does not
// compile makes Test, Execute and Replace fail with the compile error.
// Subjects are read as text (Empty is the empty text).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/implements.h"
#include "automation/module_count.h"
#include "regex/compiled_pattern.h"

namespace tevrak::regex {

class RegExpObject final : public automation::Implements<RegExpObject, automation::IDispatch> {
 public:
  explicit RegExpObject(automation::ModuleCount& module) : lock_(module) {}

  automation::HResult getIdOfName(std::string_view name, automation::DispId* id) noexcept override;
  automation::HResult invoke(automation::DispId id, automation::InvokeKind kind,
                             std::span<automation::Variant> arguments, automation::Variant* result) noexcept override;

  void setPattern(std::string pattern);
  const std::string& pattern() const noexcept { return pattern_; }
  void setIgnoreCase(bool value);
  bool ignoreCase() const noexcept { return options_.ignoreCase; }
  void setMultiLine(bool value);
  bool multiLine() const noexcept { return options_.multiLine; }
  void setGlobal(bool value) noexcept { global_ = value; }
  bool global() const noexcept { return global_; }

  bool test(std::string_view subject);
  automation::Variant execute(std::string subject);
  std::string replace(std::string_view subject, std::string_view replacement);

 private:
  struct CompiledEntry {
    std::string pattern;
    PatternOptions options;
    CompiledPattern compiled;
  };

  const CompiledPattern& compiled();

  automation::ModuleLock lock_;
  std::string pattern_;
  PatternOptions options_;
  bool global_ = false;
  const CompiledPattern* current_ = nullptr;  // into recent_, for pattern_ and options_
  std::vector<CompiledEntry> recent_;         // most recently used first
};

}  // namespace tevrak::regex
