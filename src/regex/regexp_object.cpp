#include "regex/regexp_object.h"

#include <algorithm>
#include <memory>

#include "automation/dispatch_table.h"
#include "automation/error_info.h"
#include "automation/variant_coerce.h"
#include "regex/match_collection.h"

namespace tevrak::regex {

using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;
using automation::Variant;

namespace {
// Counts pairs of pattern text and compile options, so one text used with and without IgnoreCase
// takes two places. The lookup is a linear scan, which suits a small number.
constexpr std::size_t kRecentPatterns = 8;
}

// current_ is dropped even when the text is the same; compiled() then finds the kept entry again,
// at the cost of a scan and not of a compilation.
void RegExpObject::setPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  current_ = nullptr;
}

// Only a real change drops current_, since the compiled form depends on this flag. The old entry
// stays in recent_, so switching back needs no compilation while it is kept.
void RegExpObject::setIgnoreCase(bool value) {
  if (value != options_.ignoreCase) current_ = nullptr;
  options_.ignoreCase = value;
}

void RegExpObject::setMultiLine(bool value) {
  if (value != options_.multiLine) current_ = nullptr;
  options_.multiLine = value;
}

// While current_ is set, it points into recent_ at the entry for the present pattern and options;
// each change to those must clear it. The returned reference is good only until a later call
// stores another entry, so callers use it at once.
const CompiledPattern& RegExpObject::compiled() {
  if (current_) return *current_;
  for (CompiledEntry& entry : recent_) {
    // Global is not compared: it decides how many matches are taken, not how the pattern is
    // compiled.
    if (entry.options.ignoreCase == options_.ignoreCase && entry.options.multiLine == options_.multiLine &&
        entry.pattern == pattern_) {
      current_ = &entry.compiled;
      return *current_;
    }
  }
  // A pattern that fails to compile is not kept, so every use reports it.
  CompiledEntry fresh{pattern_, options_, CompiledPattern::compile(pattern_, options_)};
  // The oldest entry makes room; the harvest cycles through fewer patterns
  // than the object keeps, so it never loses one.
  if (recent_.size() < kRecentPatterns) {
    recent_.push_back(std::move(fresh));
    // Taken after the insertion, because current_ must point at the stored entry and not at the
    // local one, which has been moved from.
    current_ = &recent_.back().compiled;
  } else {
    // current_ is null whenever this point is reached, so no pointer to the overwritten entry
    // remains in use.
    recent_[oldest_] = std::move(fresh);
    current_ = &recent_[oldest_].compiled;
    // Entries leave in the order they were stored, however recently they were used. After slot 7,
    // (7 + 1) % 8 leads back to slot 0.
    oldest_ = (oldest_ + 1) % kRecentPatterns;
  }
  return *current_;
}

bool RegExpObject::test(Subject subject) { return compiled().test(subject); }

// Compilation happens inside the try block, so a pattern that does not compile also empties the
// vector, and a caller that reuses it cannot take matches of an earlier search for new ones.
void RegExpObject::matches(Subject subject, std::vector<Match>& found) {
  try {
    const CompiledPattern& pattern = compiled();
    if (global_) return pattern.allMatches(subject, found);
    found.clear();
    if (auto first = pattern.firstMatch(subject)) found.push_back(std::move(*first));
  } catch (...) {
    found.clear();
    throw;
  }
}

// The subject goes into the list before the search, so that the spans refer to the very string the
// list keeps alive.
Variant RegExpObject::execute(std::shared_ptr<const std::string> subject) {
  auto list = std::make_shared<MatchList>();
  list->subject = std::move(subject);
  matches(*list->subject, list->matches);
  return Variant(makeMatchCollection(std::move(list)));
}

std::string RegExpObject::replace(Subject subject, std::string_view replacement) {
  return compiled().replace(subject, replacement, global_ ? ReplaceScope::All : ReplaceScope::First);
}

namespace {

using Arguments = std::span<Variant>;

// One body serves the three flags. For a put, the new value arrives as arguments[0], although the
// table gives these properties an argument count of 0.
template <auto Getter, auto Setter>
Variant flagProperty(RegExpObject& self, InvokeKind kind, Arguments arguments) {
  if (kind == InvokeKind::PropertyPut) {
    (self.*Setter)(automation::toBoolean(arguments[0]));
    return Variant();
  }
  return Variant::boolean((self.*Getter)());
}

const DispatchTable<RegExpObject>& regExpTable() {
  static constexpr DispatchMember<RegExpObject> kMembers[] = {
      {"Pattern", 0, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       [](RegExpObject& self, InvokeKind kind, Arguments a) {
         if (kind == InvokeKind::PropertyPut) {
           self.setPattern(automation::toText(a[0]));
           return Variant();
         }
         return Variant(self.pattern());
       }},
      {"IgnoreCase", 1, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       flagProperty<&RegExpObject::ignoreCase, &RegExpObject::setIgnoreCase>},
      {"Global", 2, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       flagProperty<&RegExpObject::global, &RegExpObject::setGlobal>},
      {"MultiLine", 3, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
       flagProperty<&RegExpObject::multiLine, &RegExpObject::setMultiLine>},
      {"Test", 4, InvokeKind::Method, 1,
       [](RegExpObject& self, InvokeKind, Arguments a) {
         return automation::withText(a[0],
                                     [&](std::string_view subject) { return Variant::boolean(self.test(subject)); });
       }},
      {"Execute", 5, InvokeKind::Method, 1,
       [](RegExpObject& self, InvokeKind, Arguments a) {
         // The matches keep the caller's text itself, not a copy of it.
         if (a[0].kind() == automation::VariantKind::String) return self.execute(a[0].sharedString());
         return self.execute(std::make_shared<const std::string>(automation::toText(a[0])));
       }},
      {"Replace", 6, InvokeKind::Method, 2,
       [](RegExpObject& self, InvokeKind, Arguments a) {
         return automation::withText(
             a[0], [&](std::string_view subject) { return Variant(self.replace(subject, automation::toText(a[1]))); });
       }},
  };
  static const DispatchTable<RegExpObject> kTable{kMembers};
  return kTable;
}

}  // namespace

automation::HResult RegExpObject::putPattern(std::string_view pattern) noexcept {
  return automation::statusOf([&] {
    // Assigned in place: the harvest sets its few patterns thousands of times.
    pattern_.assign(pattern);
    // Cleared only after the assignment: if assign throws, pattern_ keeps its old text and
    // current_ still fits it.
    current_ = nullptr;
  });
}

automation::HResult RegExpObject::putIgnoreCase(bool value) noexcept {
  return automation::statusOf([&] { setIgnoreCase(value); });
}

automation::HResult RegExpObject::putGlobal(bool value) noexcept {
  return automation::statusOf([&] { setGlobal(value); });
}

automation::HResult RegExpObject::putMultiLine(bool value) noexcept {
  return automation::statusOf([&] { setMultiLine(value); });
}

// On failure *matched keeps its earlier value, since test throws before the assignment; callers
// must look at the status first.
automation::HResult RegExpObject::testText(Subject subject, bool* matched) noexcept {
  if (!matched) return automation::code::kPointer;
  return automation::statusOf([&] { *matched = test(subject); });
}

automation::HResult RegExpObject::executeText(Subject subject, std::vector<Match>* found) noexcept {
  if (!found) return automation::code::kPointer;
  return automation::statusOf([&] { matches(subject, *found); });
}

automation::HResult RegExpObject::firstMatchText(Subject subject, std::optional<Match>* match) noexcept {
  if (!match) return automation::code::kPointer;
  // Emptied before the search, so a failure leaves no match from an earlier call.
  match->reset();
  return automation::statusOf([&] { *match = compiled().firstMatch(subject); });
}

automation::HResult RegExpObject::replaceText(Subject subject, std::string_view replacement,
                                              std::string* result) noexcept {
  if (!result) return automation::code::kPointer;
  // The new text is complete before *result is assigned, so a failed search or compilation leaves
  // the old content there.
  return automation::statusOf([&] { *result = replace(subject, replacement); });
}

automation::HResult RegExpObject::getIdOfName(std::string_view name, automation::DispId* id) noexcept {
  return regExpTable().getIdOfName(name, id);
}

automation::HResult RegExpObject::invoke(automation::DispId id, InvokeKind kind, Arguments arguments,
                                         Variant* result) noexcept {
  return regExpTable().invoke(*this, id, kind, arguments, result);
}

}  // namespace tevrak::regex
