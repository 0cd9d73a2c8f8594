// The JSON form of a Variant that the tevrak command reads and writes:
// Empty is null, numbers are numbers, Booleans true/false, strings strings,
// a byte array {"bytes": "<base64>"}, an array the JSON array of its
// elements, the array without bounds [], an object {"object": "NAME"}.
// Into a Variant: an integer is a 16-bit integer when it fits, else 32-bit
// (else a double); an array becomes an array with lower bound 0.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "automation/variant.h"

namespace tevrak::calljson {

nlohmann::json variantToJson(const automation::Variant& value);
// Writes the same JSON as variantToJson(value).dump() with invalid UTF-8
// replaced, straight to `out`: a page's text is escaped as it is written
// rather than copied into a JSON value and then into a string.
void writeVariantJson(std::ostream& out, const automation::Variant& value);
// Throws std::invalid_argument for JSON that has no Variant form.
automation::Variant variantFromJson(const nlohmann::json& json);

}  // namespace tevrak::calljson
