// The host names of the bundled sample web that the demo commands point the
// component at: the home site and the stand-ins for the outside services
// (sampleweb/routes.txt answers for these names).
#pragma once

namespace tevrak::localweb {

inline constexpr const char* kSampleHome = "chayuan.example";
inline constexpr const char* kBaiduStandIn = "baidu.sample.test";
inline constexpr const char* kGoogleStandIn = "google.sample.test";
inline constexpr const char* kPrCodeStandIn = "prcode.sample.test";

}  // namespace tevrak::localweb
