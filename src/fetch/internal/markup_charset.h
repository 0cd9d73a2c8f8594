// The pattern that finds a page's charset declaration in its markup, and
// the same pattern in the two parts the request object's text search takes.
#pragma once

#include <string_view>

namespace tevrak::fetch {

// kMarkupPattern is kMarkupLead followed by a group of characters none in
// kMarkupStops; it runs with IgnoreCase, Global and MultiLine.
inline constexpr std::string_view kMarkupPattern = "charset=([^><\"']+)";
inline constexpr std::string_view kMarkupLead = "charset=";
inline constexpr std::string_view kMarkupStops = "><\"'";

}  // namespace tevrak::fetch
