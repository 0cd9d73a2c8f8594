// The fixed identity of the library and its one class, as registration
// records it and activation looks it up.
#pragma once

#include "automation/guid.h"

namespace tevrak::component {

inline constexpr const char* kLibraryName = "TevrakExt";
inline constexpr const char* kClassName = "friendLink";
inline constexpr const char* kInterfaceName = "_friendLink";
inline constexpr const char* kProgId = "TevrakExt.friendLink";
inline constexpr const char* kThreadingModel = "Apartment";

inline constexpr automation::Guid kLibraryId = automation::makeGuid("{6E2B1C4A-93D7-4F0B-8A55-2C1D7E9F3B10}");
inline constexpr automation::Guid kFriendLinkClassId = automation::makeGuid("{A4C1E8D2-5B3F-4E7A-9C06-8D2F1B7E4A31}");
inline constexpr automation::Guid kFriendLinkInterfaceId =
    automation::makeGuid("{3D9F7B25-C1A8-4B6E-B2D4-7E0A5C8F9D42}");
inline constexpr unsigned kTypeLibraryMajorVersion = 1;
inline constexpr unsigned kTypeLibraryMinorVersion = 0;

// Dispatch ids: 0x60030000 + slot.
inline constexpr int kFirstDispatchId = 0x60030000;

}  // namespace tevrak::component
