/*
 * Builds SVG text by appending to one string, with a stack of the open element names so that
 * closing tags match. The constructor opens the root and its title, the drawing calls append in
 * order, and finish closes what is left and hands the string out. Values and texts pass through
 * escapeSvg, while element and attribute names and raw markup are written as they are.
 */
#include "report/svg_writer.h"

#include <cmath>
#include <cstdio>

namespace tevrak::report {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at text[at], 0 when it is not one.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards lies beyond Unicode, so they
  // are no lead bytes.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return 0;
  // Has to come before the following bytes are read, as it keeps those reads inside the text.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
  if (lead == 0xF0 && second < 0x90) return 0;   // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
  // U+FFFE and U+FFFF are not characters in XML.
  if (lead == 0xEF && second == 0xBF && (byte(at + 2) == 0xBE || byte(at + 2) == 0xBF)) return 0;
  return length;
}

}  // namespace

std::string escapeSvg(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = sequenceLength(text, i);
      if (length == 0) {
        // Steps over one byte only, so what follows is judged afresh: after a lone 0xC3 a bracket
        // survives, and a cut sequence of two bytes gives two replacements.
        escaped += kReplacement;
        ++i;
      } else {
        escaped.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        escaped += static_cast<char>(c);
        break;
      default:
        // 0x7F is legal in XML 1.0 but is replaced along with the forbidden controls.
        if (c < 0x20 || c == 0x7F) {
          escaped += kReplacement;
        } else {
          escaped += static_cast<char>(c);
        }
    }
    ++i;
  }
  return escaped;
}

std::string svgNumber(double value) {
  if (!std::isfinite(value)) return "0";
  const double rounded = std::round(value * 100) / 100;
  char buffer[32];
  // -0.001 rounds to negative zero, which would print with a minus sign; the comparison turns it
  // into plain zero.
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded == 0 ? 0.0 : rounded);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  // 640 prints as 640.00; the zeros go, the loop stops at the point, and the point goes last.
  if (text.back() == '.') text.pop_back();
  return text;
}

SvgWriter::SvgWriter(double width, double height, std::string_view title, SvgAttributes attributes) {
  out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + svgNumber(width) + " " + svgNumber(height) +
         "\" width=\"100%\" role=\"img\"";
  for (const auto& [name, value] : attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"" + escapeSvg(value) + "\"";
  }
  out_ += ">";
  open_.emplace_back("svg");
  textElement("title", title);
}

template <typename Attributes>
void SvgWriter::start(std::string_view name, const Attributes& attributes) {
  out_ += '<';
  out_ += name;
  for (const auto& [attribute, value] : attributes) {
    out_ += ' ';
    out_ += attribute;
    out_ += "=\"" + escapeSvg(value) + "\"";
  }
}

SvgWriter& SvgWriter::open(std::string_view name, SvgAttributes attributes) {
  start(name, attributes);
  out_ += '>';
  open_.emplace_back(name);
  return *this;
}

SvgWriter& SvgWriter::open(std::string_view name, const SvgAttributeList& attributes) {
  start(name, attributes);
  out_ += '>';
  open_.emplace_back(name);
  return *this;
}

SvgWriter& SvgWriter::close() {
  // The root is on the stack too, so one close too many ends the document early; with nothing open
  // the call does nothing.
  if (open_.empty()) return *this;
  out_ += "</" + open_.back() + ">";
  open_.pop_back();
  return *this;
}

SvgWriter& SvgWriter::element(std::string_view name, SvgAttributes attributes) {
  start(name, attributes);
  out_ += "/>";
  return *this;
}

SvgWriter& SvgWriter::textElement(std::string_view name, std::string_view text, SvgAttributes attributes) {
  start(name, attributes);
  out_ += '>' + escapeSvg(text) + "</";
  out_ += name;
  out_ += '>';
  return *this;
}

SvgWriter& SvgWriter::raw(std::string_view markup) {
  out_ += markup;
  return *this;
}

std::string SvgWriter::finish() {
  while (!open_.empty()) close();
  // Moves the text out, so the writer is not to be used afterwards.
  return std::move(out_);
}

}  // namespace tevrak::report
