/*
 * Converts variants to text and Boolean, compares them loosely, and provides the plain text
 * helpers used beside them. Each conversion switches on kind(), which already looks through
 * references, and throws a type mismatch for kinds it does not list. Comparison and concatenation
 * are built on toText() and asDouble(), so their results follow the rules of those two.
 */
#include "automation/variant_coerce.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "automation/text_compare.h"

namespace tevrak::automation {

namespace {

std::string formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Whole numbers below 1e15 print as integers, so 404.0 gives "404" and negative zero gives "0".
  // The size limit also keeps the cast to long long in range; 1e15 itself goes on to the %G format
  // and prints as "1E+15".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up all the trimmed text, so "12abc" is refused, as is a value too large
  // for a double. A leading plus sign is refused too, because from_chars does not take one.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string toText(const Variant& value) {
  switch (value.kind()) {
    case VariantKind::Empty:
      return {};
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::Double:
      return formatNumber(value.asDouble());
    case VariantKind::Boolean:
      return value.asBoolean() ? "True" : "False";
    case VariantKind::String:
      return value.asString();
    default:
      throw AutomationError::typeMismatch();
  }
}

bool toBoolean(const Variant& value) {
  switch (value.kind()) {
    case VariantKind::Empty:
      return false;
    case VariantKind::Boolean:
      return value.asBoolean();
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::Double:
      return value.asDouble() != 0;
    case VariantKind::String: {
      const std::string& text = value.asString();
      if (equalsIgnoringAsciiCase(text, "true")) return true;
      if (equalsIgnoringAsciiCase(text, "false")) return false;
      // Text that is neither word must be a number: "-1" is true, "0" is false, and "yes" or an
      // empty string throws, although an Empty variant is false.
      if (auto number = parseNumber(text)) return *number != 0;
      throw AutomationError::typeMismatch();
    }
    default:
      throw AutomationError::typeMismatch();
  }
}

bool looselyEquals(const Variant& left, const Variant& right) {
  const VariantKind a = left.kind();
  const VariantKind b = right.kind();
  auto isNumberLike = [](VariantKind kind) {
    return kind == VariantKind::Int16 || kind == VariantKind::Int32 || kind == VariantKind::Double ||
           kind == VariantKind::Boolean;
  };
  if (a == VariantKind::Empty && b == VariantKind::Empty) return true;
  // Strings are settled before numbers, because asDouble() would throw for them. Int16 1 against
  // "1" is therefore false, while a string against an array throws.
  if (a == VariantKind::String || b == VariantKind::String) {
    if ((a == VariantKind::String || a == VariantKind::Empty) && (b == VariantKind::String || b == VariantKind::Empty))
      return toText(left) == toText(right);
    if (isNumberLike(a) || isNumberLike(b)) return false;
    throw AutomationError::typeMismatch();
  }
  if ((isNumberLike(a) || a == VariantKind::Empty) && (isNumberLike(b) || b == VariantKind::Empty))
    return left.asDouble() == right.asDouble();
  throw AutomationError::typeMismatch();
}

std::string concatenate(const Variant& left, const Variant& right) { return toText(left) + toText(right); }

std::string toLowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lowerAscii(c);
  return lowered;
}

bool containsText(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same position forever, so the loop below would never end.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t position = 0;
  // The search resumes after each match in the source, so inserted text is never searched again
  // and matches do not overlap: "aa" to "b" turns "aaa" into "ba".
  for (std::size_t found; (found = text.find(from, position)) != std::string_view::npos;
       position = found + from.size()) {
    result.append(text, position, found - position);
    result.append(to);
  }
  result.append(text, position);
  return result;
}

}  // namespace tevrak::automation
