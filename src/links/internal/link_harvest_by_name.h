// harvestLinksByName: the link harvest step by step through the RegExp
// object's members by name, each value a Variant, the taken hosts a plain
// text searched from its start: the straightforward form of what getLinks
// computes. Only the tests use it, to hold getLinks' faster form equal to it.
#pragma once

#include <string_view>

#include "automation/variant.h"

namespace tevrak::links {

automation::Variant harvestLinksByName(std::string_view pageText, std::string_view domain);

}  // namespace tevrak::links
