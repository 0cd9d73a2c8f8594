// harvestLinks: what getLinks does with a home page once it has its text,
// for callers that already hold the page (benchmarks, tests that compare
// the harvest with another implementation of it).
#pragma once

#include <string_view>

#include "automation/variant.h"

namespace tevrak::links {

// The three-element getLinks result (entries, count, group counter) for the
// page text of the site dm, computed as getLinks computes it: the same
// patterns, through a RegExp object made by activation. Throws
// AutomationError as getLinks does (a dm that does not compile once
// escaped, the object not registered).
automation::Variant harvestLinks(std::string_view pageText, std::string_view domain);

}  // namespace tevrak::links
