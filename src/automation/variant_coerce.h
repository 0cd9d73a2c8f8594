// The automation coercions the component relies on: conversion to text and
// to Boolean, loose comparison (Empty equals 0 and ""), concatenation, and
// exact, case-sensitive text search. Each throws the type-mismatch error for
// a value that has no such conversion (arrays, objects, byte arrays).
#pragma once

#include <string>
#include <string_view>

#include "automation/export.h"
#include "automation/variant.h"

namespace tevrak::automation {

// CStr: Empty is "", numbers are decimal text, Booleans "True"/"False".
TEVRAK_EXPORT std::string toText(const Variant& value);

// Calls use with the text of value: a string is read where it stands,
// without a copy (a page's text, say); any other value is converted first.
template <typename Use>
decltype(auto) withText(const Variant& value, Use use) {
  if (value.kind() == VariantKind::String) return use(std::string_view(value.asString()));
  const std::string text = toText(value);
  return use(std::string_view(text));
}

// CBool: Empty is false, numbers are true when not 0, strings "True",
// "False" (any case) or numeric text.
TEVRAK_EXPORT bool toBoolean(const Variant& value);

// The "=" comparison of two variants: numbers by value, Empty as 0 against a
// number and as "" against a string, strings exactly. A number and a string
// are never equal.
TEVRAK_EXPORT bool looselyEquals(const Variant& left, const Variant& right);

// The "&" operator.
TEVRAK_EXPORT std::string concatenate(const Variant& left, const Variant& right);

// LCase for the comparisons that the component makes. ASCII letters are
// lowered; other characters stay, which gives the same answer for every
// comparison with an ASCII text such as a charset name.
TEVRAK_EXPORT std::string toLowerAscii(std::string_view text);

// InStr(haystack, needle) > 0: an exact, case-sensitive substring search.
TEVRAK_EXPORT bool containsText(std::string_view haystack, std::string_view needle);

// Replace(text, from, to) for every occurrence, exact comparison.
TEVRAK_EXPORT std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace tevrak::automation
