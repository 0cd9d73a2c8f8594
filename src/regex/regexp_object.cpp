#include "regex/regexp_object.h"

#include <algorithm>
#include <memory>

#include "automation/dispatch_table.h"
#include "automation/variant_coerce.h"
#include "regex/match_collection.h"

namespace tevrak::regex {

using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;
using automation::Variant;

namespace {
constexpr std::size_t kRecentPatterns = 8;
}

void RegExpObject::setPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  current_ = nullptr;
}

void RegExpObject::setIgnoreCase(bool value) {
  if (value != options_.ignoreCase) current_ = nullptr;
  options_.ignoreCase = value;
}

void RegExpObject::setMultiLine(bool value) {
  if (value != options_.multiLine) current_ = nullptr;
  options_.multiLine = value;
}

const CompiledPattern& RegExpObject::compiled() {
  if (current_) return *current_;
  auto found = std::find_if(recent_.begin(), recent_.end(), [&](const CompiledEntry& entry) {
    return entry.pattern == pattern_ && entry.options.ignoreCase == options_.ignoreCase &&
           entry.options.multiLine == options_.multiLine;
  });
  if (found == recent_.end()) {
    // A pattern that fails to compile is not kept, so every use reports it.
    CompiledPattern fresh = CompiledPattern::compile(pattern_, options_);
    if (recent_.size() == kRecentPatterns) recent_.pop_back();
    recent_.insert(recent_.begin(), CompiledEntry{pattern_, options_, std::move(fresh)});
  } else if (found != recent_.begin()) {
    std::rotate(recent_.begin(), found, found + 1);
  }
  current_ = &recent_.front().compiled;
  return *current_;
}

bool RegExpObject::test(std::string_view subject) { return compiled().test(subject); }

Variant RegExpObject::execute(std::string subject) {
  const CompiledPattern& pattern = compiled();
  auto list = std::make_shared<MatchList>();
  list->subject = std::move(subject);
  if (global_) {
    list->matches = pattern.allMatches(list->subject);
  } else if (auto first = pattern.firstMatch(list->subject)) {
    list->matches.push_back(std::move(*first));
  }
  return Variant(makeMatchCollection(std::move(list)));
}

std::string RegExpObject::replace(std::string_view subject, std::string_view replacement) {
  return compiled().replace(subject, replacement, global_ ? ReplaceScope::All : ReplaceScope::First);
}

namespace {

using Arguments = std::span<Variant>;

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
       [](RegExpObject& self, InvokeKind, Arguments a) { return Variant::boolean(self.test(automation::toText(a[0]))); }},
      {"Execute", 5, InvokeKind::Method, 1,
       [](RegExpObject& self, InvokeKind, Arguments a) { return self.execute(automation::toText(a[0])); }},
      {"Replace", 6, InvokeKind::Method, 2,
       [](RegExpObject& self, InvokeKind, Arguments a) {
         return Variant(self.replace(automation::toText(a[0]), automation::toText(a[1])));
       }},
  };
  static const DispatchTable<RegExpObject> kTable{kMembers};
  return kTable;
}

}  // namespace

automation::HResult RegExpObject::getIdOfName(std::string_view name, automation::DispId* id) noexcept {
  return regExpTable().getIdOfName(name, id);
}

automation::HResult RegExpObject::invoke(automation::DispId id, InvokeKind kind, Arguments arguments,
                                         Variant* result) noexcept {
  return regExpTable().invoke(*this, id, kind, arguments, result);
}

}  // namespace tevrak::regex
