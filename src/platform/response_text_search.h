// IResponseTextSearch: how the fetcher finds its page's charset declaration
// in the response text without the request object making all of that text,
// which for a body that is not UTF-8 is a fresh decode about three times the
// body. Reached through queryInterface alone, like IResponseTrail, so that
// nothing a page's script sees changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "automation/unknown.h"

namespace tevrak::platform {

class IResponseTextSearch : public automation::IUnknown {
 public:
  static constexpr automation::Guid kIid = automation::makeGuid("{5E0B7A62-8D3F-4C71-B94A-2E6F1D08C3A5}");
  using Base = automation::IUnknown;

  // The part of responseText where lead first occurs followed by a
  // character not in stops, through the run of characters not in stops that
  // follows it (up to the next one in stops, or the end); std::nullopt when
  // there is none. lead's letters match in either ASCII case; lead (not
  // empty) and stops are ASCII, else the invalid-argument error. Fails as
  // responseText does when there is no response. A caller that gets any
  // status but kOk reads responseText instead.
  virtual automation::HResult findInResponseText(std::string_view lead, std::string_view stops,
                                                 std::optional<std::string>* part) noexcept = 0;

 protected:
  ~IResponseTextSearch() = default;
};

}  // namespace tevrak::platform
