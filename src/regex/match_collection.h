// The objects that Execute hands out: a matches collection (Count, Item(i)),
// each match (Value, FirstIndex, Length, SubMatches) and its sub-matches
// (Count, Item(i)). They share the subject and the match list, so they stay
// unchanged when the RegExp object's pattern changes later. Indexes and
// lengths count UTF-16 code units, as the platform reports them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/ref.h"
#include "regex/compiled_pattern.h"

namespace tevrak::regex {

struct MatchList {
  std::shared_ptr<const std::string> subject;  // never null
  std::vector<Match> matches;
};

automation::Ref<automation::IDispatch> makeMatchCollection(std::shared_ptr<const MatchList> list);

}  // namespace tevrak::regex
