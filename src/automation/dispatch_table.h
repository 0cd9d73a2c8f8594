// DispatchTable: implements IDispatch for a class from a table of members.
// Names match without regard to ASCII case; each member states how it may be
// invoked and how many arguments it takes, so that the table, not the
// member, rejects a wrong call. Errors thrown by a member become its status.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "automation/dispatch.h"
#include "automation/error_info.h"
#include "automation/text_compare.h"

namespace tevrak::automation {

template <typename Self>
struct DispatchMember {
  std::string_view name;
  DispId id;
  InvokeKind kinds;
  std::size_t arguments;  // for a method call or a property read
  // For PropertyPut the value to store is the one argument.
  Variant (*handler)(Self& self, InvokeKind kind, std::span<Variant> arguments);
  // How many arguments after the required ones a caller may leave out.
  std::size_t optionalArguments = 0;
};

template <typename Self>
class DispatchTable {
 public:
  constexpr explicit DispatchTable(std::span<const DispatchMember<Self>> members) : members_(members) {}

  HResult getIdOfName(std::string_view name, DispId* id) const noexcept {
    if (!id) return code::kPointer;
    for (const auto& member : members_) {
      if (equalsIgnoringAsciiCase(member.name, name)) {
        *id = member.id;
        return code::kOk;
      }
    }
    return statusOf([&] { return statusFromError(AutomationError::unknownName(name)); });
  }

  HResult invoke(Self& self, DispId id, InvokeKind kind, std::span<Variant> arguments, Variant* result) const noexcept {
    return statusOf([&] {
      const DispatchMember<Self>& member = find(id);
      if (!allows(kind, member.kinds)) throw AutomationError::memberNotFound(member.name);
      // A put takes exactly the value; a method or a read takes its own count.
      bool isPut = kind == InvokeKind::PropertyPut;
      std::size_t expected = isPut ? 1 : member.arguments;
      std::size_t allowed = isPut ? 1 : member.arguments + member.optionalArguments;
      if (arguments.size() < expected || arguments.size() > allowed)
        throw AutomationError::badParamCount(member.name, expected, arguments.size());
      InvokeKind chosen = isPut                                             ? InvokeKind::PropertyPut
                          : allows(kind, member.kinds & InvokeKind::Method) ? InvokeKind::Method
                                                                            : InvokeKind::PropertyGet;
      Variant value = member.handler(self, chosen, arguments);
      if (result) *result = std::move(value);
      return code::kOk;
    });
  }

  const DispatchMember<Self>& find(DispId id) const {
    for (const auto& member : members_) {
      if (member.id == id) return member;
    }
    throw AutomationError::withCode(code::kMemberNotFound, "Member not found");
  }

 private:
  std::span<const DispatchMember<Self>> members_;
};

}  // namespace tevrak::automation
