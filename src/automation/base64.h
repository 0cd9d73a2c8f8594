// Standard base64 with padding, for byte arrays in JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/export.h"

namespace tevrak::automation {

TEVRAK_EXPORT std::string encodeBase64(std::span<const std::uint8_t> bytes);
// nullopt for text that is not base64.
TEVRAK_EXPORT std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace tevrak::automation
