// The identities of the platform objects that libTevrakPlatform.so serves:
// the request object and the text stream that the page host creates by
// programmatic id, and the RegExp object (regex/regexp_identity.h).
#pragma once

#include "automation/guid.h"

namespace tevrak::platform {

inline constexpr const char* kRequestProgId = "MSXML2.ServerXMLHTTP";
inline constexpr automation::Guid kRequestClassId = automation::makeGuid("{5B9E2C71-8A3D-4F60-B1E7-9C4D2A6F8E13}");

inline constexpr const char* kStreamProgId = "ADODB.Stream";
inline constexpr automation::Guid kStreamClassId = automation::makeGuid("{E1A7C3F9-4D2B-4A86-8F5E-0B9C7D3A2E64}");

}  // namespace tevrak::platform
