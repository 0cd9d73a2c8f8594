#include "regex/match_collection.h"

#include "automation/dispatch_object.h"
#include "automation/implements.h"
#include "automation/variant_coerce.h"
#include "regex/utf16_offsets.h"

namespace tevrak::regex {

using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;
using automation::Ref;
using automation::Variant;

namespace {

using Arguments = std::span<Variant>;

Variant asInteger(std::size_t value) { return Variant::int32(static_cast<std::int32_t>(value)); }

std::size_t indexArgument(const Variant& argument, std::size_t count) {
  std::int64_t index = argument.asInt64();
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    throw automation::AutomationError::withCode(automation::code::kInvalidProcedureCall,
                                                "Invalid procedure call or argument: index " + std::to_string(index));
  return static_cast<std::size_t>(index);
}

class SubMatches final : public automation::DispatchObject<SubMatches> {
 public:
  SubMatches(std::shared_ptr<const MatchList> list, std::size_t match) : list_(std::move(list)), match_(match) {}

  static const DispatchTable<SubMatches>& dispatchTable() {
    static constexpr DispatchMember<SubMatches> kMembers[] = {
        {"Item", 0, InvokeKind::Method | InvokeKind::PropertyGet, 1,
         [](SubMatches& self, InvokeKind, Arguments a) {
           return self.item(indexArgument(a[0], self.groups().size()));
         }},
        {"Count", 1, InvokeKind::PropertyGet | InvokeKind::Method, 0,
         [](SubMatches& self, InvokeKind, Arguments) { return asInteger(self.groups().size()); }},
    };
    static const DispatchTable<SubMatches> kTable{kMembers};
    return kTable;
  }

 private:
  const std::vector<std::optional<MatchSpan>>& groups() const { return list_->matches[match_].groups; }
  // A group that took no part gives Empty, not a string of length zero: for (x)?y on "y", Item(0)
  // is Empty. Index 0 is the first capturing group; the whole match is not among the groups.
  Variant item(std::size_t index) const {
    const auto& group = groups()[index];
    return group ? Variant(group->in(*list_->subject)) : Variant();
  }

  std::shared_ptr<const MatchList> list_;
  std::size_t match_;
};

class MatchObject final : public automation::DispatchObject<MatchObject> {
 public:
  MatchObject(std::shared_ptr<const MatchList> list, std::size_t match) : list_(std::move(list)), match_(match) {}

  static const DispatchTable<MatchObject>& dispatchTable() {
    static constexpr DispatchMember<MatchObject> kMembers[] = {
        {"Value", 0, InvokeKind::PropertyGet | InvokeKind::Method, 0,
         [](MatchObject& self, InvokeKind, Arguments) { return Variant(self.span().in(*self.list_->subject)); }},
        {"FirstIndex", 1, InvokeKind::PropertyGet | InvokeKind::Method, 0,
         [](MatchObject& self, InvokeKind, Arguments) {
           // Spans count bytes, so the text before the match is measured again in UTF-16 units on
           // each call. In "中文b" the "b" begins at byte 6, but FirstIndex is 2. The cost grows
           // with the match's distance from the start.
           return asInteger(utf16Length(std::string_view(*self.list_->subject).substr(0, self.span().begin)));
         }},
        {"Length", 2, InvokeKind::PropertyGet | InvokeKind::Method, 0,
         [](MatchObject& self, InvokeKind, Arguments) {
           return asInteger(utf16Length(self.span().in(*self.list_->subject)));
         }},
        {"SubMatches", 3, InvokeKind::PropertyGet | InvokeKind::Method, 0,
         [](MatchObject& self, InvokeKind, Arguments) {
           // Each read makes a new object, so a script that loops over groups does better to keep
           // the first one.
           return Variant(Ref<automation::IDispatch>(automation::makeObject<SubMatches>(self.list_, self.match_)));
         }},
    };
    static const DispatchTable<MatchObject> kTable{kMembers};
    return kTable;
  }

 private:
  const MatchSpan& span() const { return list_->matches[match_].whole; }

  std::shared_ptr<const MatchList> list_;
  std::size_t match_;
};

class MatchCollection final : public automation::DispatchObject<MatchCollection> {
 public:
  explicit MatchCollection(std::shared_ptr<const MatchList> list) : list_(std::move(list)) {}

  static const DispatchTable<MatchCollection>& dispatchTable() {
    static constexpr DispatchMember<MatchCollection> kMembers[] = {
        {"Item", 0, InvokeKind::Method | InvokeKind::PropertyGet, 1,
         [](MatchCollection& self, InvokeKind, Arguments a) {
           std::size_t index = indexArgument(a[0], self.list_->matches.size());
           // The index is checked here once; the match object and its sub-matches then rely on it.
           return Variant(Ref<automation::IDispatch>(automation::makeObject<MatchObject>(self.list_, index)));
         }},
        {"Count", 1, InvokeKind::PropertyGet | InvokeKind::Method, 0,
         [](MatchCollection& self, InvokeKind, Arguments) { return asInteger(self.list_->matches.size()); }},
    };
    static const DispatchTable<MatchCollection> kTable{kMembers};
    return kTable;
  }

 private:
  std::shared_ptr<const MatchList> list_;
};

}  // namespace

// The list must not be null and must be complete: the objects dereference it and its subject
// without a check, and from here on it is reached only as const.
Ref<automation::IDispatch> makeMatchCollection(std::shared_ptr<const MatchList> list) {
  return Ref<automation::IDispatch>(automation::makeObject<MatchCollection>(std::move(list)));
}

}  // namespace tevrak::regex
