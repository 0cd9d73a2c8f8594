// The back-link verdict exactly as the component's wl gives it: a RegExp
// object with IgnoreCase, MultiLine and Global on, the domain as its
// pattern unchanged (so its dots match any character), tested on the whole
// page text, markup included.
#pragma once

#include <string>

namespace tevrak::audit {

// The text wl tests after a failed fetch.
inline constexpr const char* kFailedFetchText = "错误";

// Creates its own RegExp object through activation, on the calling thread.
// Throws the object's AutomationError when domain is not a valid pattern or
// the object cannot be created.
bool backLinkVerdict(const std::string& domain, const std::string& pageText);

}  // namespace tevrak::audit
