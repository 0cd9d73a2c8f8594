/*
 * Finds the encoding for a charset name as pages write it. The plain label lookup comes first;
 * only when it fails are quotes or parameters stripped, and what remains goes through the same
 * lookup, so no label is defined here.
 */
#include "platform/encoding.h"

namespace tevrak::platform {
namespace {

constexpr bool isAsciiWhitespace(char c) noexcept {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

std::string_view trimAsciiWhitespace(std::string_view text) noexcept {
  while (!text.empty() && isAsciiWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

// The label inside `'...'` or `"..."`, when only white space or ";" and
// parameters follow the closing quote.
std::optional<std::string_view> quotedLabel(std::string_view name) noexcept {
  // The caller must pass a trimmed, non-empty name that starts with a quote; only the same kind of
  // quote closes it.
  const char quote = name.front();
  const std::size_t closing = name.find(quote, 1);
  if (closing == std::string_view::npos) return std::nullopt;
  const std::string_view rest = trimAsciiWhitespace(name.substr(closing + 1));
  if (!rest.empty() && rest.front() != ';') return std::nullopt;
  // For 'gbk'; x the closing quote is at 4, the rest is "; x", and the three characters from 1 are
  // gbk.
  return name.substr(1, closing - 1);
}

}  // namespace

std::optional<Encoding> encodingForCharsetName(std::string_view name) noexcept {
  if (auto encoding = encodingForLabel(name)) return encoding;

  name = trimAsciiWhitespace(name);
  if (name.empty()) return std::nullopt;
  if (name.front() == '"' || name.front() == '\'') {
    const auto label = quotedLabel(name);
    return label ? encodingForLabel(*label) : std::nullopt;
  }
  const std::size_t semicolon = name.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  // White space left before the semicolon, as in "big5 ;charset=x", is ignored by the lookup.
  return encodingForLabel(name.substr(0, semicolon));
}

}  // namespace tevrak::platform
