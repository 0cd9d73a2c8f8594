// createRegExp: a new RegExp object through activation by class id, used by
// name: properties Pattern, IgnoreCase, Global, MultiLine; methods
// Test(subject), Execute(subject) -> matches (Count, Item(i) -> match with
// Value, FirstIndex, Length, SubMatches -> (Count, Item(i))),
// Replace(subject, replacement).
#pragma once

#include "automation/activation.h"
#include "regex/regexp_identity.h"

namespace tevrak::regex {

inline automation::Ref<automation::IDispatch> createRegExp() {
  automation::Ref<automation::IUnknown> object =
      automation::createInstance(kRegExpClassId, automation::IDispatch::kIid);
  return automation::Ref<automation::IDispatch>::adopt(static_cast<automation::IDispatch*>(object.detach()));
}

}  // namespace tevrak::regex
