#include "calljson/variant_json.h"

#include <limits>
#include <stdexcept>

#include "automation/base64.h"
#include "automation/json_text.h"
#include "automation/utf8_validation.h"

namespace tevrak::calljson {

using automation::decodeBase64;
using automation::encodeBase64;

using automation::Variant;
using automation::VariantArray;
using automation::VariantKind;
using Json = nlohmann::json;

Json variantToJson(const Variant& value) {
  switch (value.kind()) {
    case VariantKind::Empty:
      return nullptr;
    case VariantKind::Int16:
      return value.asInt16();
    case VariantKind::Int32:
      return value.asInt64();
    case VariantKind::Double:
      return value.asDouble();
    case VariantKind::Boolean:
      return value.asBoolean();
    case VariantKind::String:
      return value.asString();
    case VariantKind::Bytes:
      return Json{{"bytes", encodeBase64(value.asBytes())}};
    case VariantKind::Array: {
      Json array = Json::array();
      for (const Variant& element : value.asArray().elements()) array.push_back(variantToJson(element));
      return array;
    }
    case VariantKind::Object:
      return Json{{"object", value.asObject() ? "Object" : "Nothing"}};
    case VariantKind::Reference:
      break;
  }
  return nullptr;
}

namespace {

// A JSON string, escaped as nlohmann::json escapes it (control characters
// as \u00xx, the short forms where JSON has them, other text as it is),
// written in runs between the characters that need an escape.
void writeJsonString(std::ostream& out, std::string_view text) {
  out.put('"');
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.write(text.data() + runStart, static_cast<std::streamsize>(i - runStart));
    runStart = i + 1;
    switch (byte) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\b':
        out << "\\b";
        break;
      case '\f':
        out << "\\f";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]};
        out.write(escape, sizeof escape);
      }
    }
  }
  out.write(text.data() + runStart, static_cast<std::streamsize>(text.size() - runStart));
  out.put('"');
}

}  // namespace

void writeVariantJson(std::ostream& out, const Variant& value) {
  switch (value.kind()) {
    case VariantKind::String: {
      const std::string& text = value.asString();
      if (automation::isValidUtf8(text)) return writeJsonString(out, text);
      break;  // nlohmann::json replaces what is not UTF-8
    }
    case VariantKind::Array: {
      out.put('[');
      bool first = true;
      for (const Variant& element : value.asArray().elements()) {
        if (!first) out.put(',');
        first = false;
        writeVariantJson(out, element);
      }
      out.put(']');
      return;
    }
    default:
      break;
  }
  out << automation::jsonText(variantToJson(value));
}

namespace {

// Deeper nesting is no call's argument, and the conversion recurses.
constexpr int kDeepestNesting = 64;

std::string shortDump(const Json& json) {
  std::string text = automation::jsonText(json);
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
}

Variant fromJson(const Json& json, int depth) {
  if (depth > kDeepestNesting)
    throw std::invalid_argument("arrays nested more than " + std::to_string(kDeepestNesting) + " deep");
  switch (json.type()) {
    case Json::value_t::null:
      return Variant();
    case Json::value_t::boolean:
      return Variant::boolean(json.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
        return Variant::number(json.get<double>());
      std::int64_t number = json.get<std::int64_t>();
      if (number >= std::numeric_limits<std::int16_t>::min() && number <= std::numeric_limits<std::int16_t>::max())
        return Variant::int16(static_cast<std::int16_t>(number));
      if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
        return Variant::int32(static_cast<std::int32_t>(number));
      return Variant::number(static_cast<double>(number));
    }
    case Json::value_t::number_float:
      return Variant::number(json.get<double>());
    case Json::value_t::string:
      return Variant(json.get<std::string>());
    case Json::value_t::array: {
      std::vector<Variant> elements;
      for (const Json& element : json) elements.push_back(fromJson(element, depth + 1));
      return Variant(VariantArray(std::move(elements)));
    }
    case Json::value_t::object: {
      if (json.size() == 1 && json.contains("bytes") && json["bytes"].is_string()) {
        if (auto bytes = decodeBase64(json["bytes"].get<std::string>())) return Variant(std::move(*bytes));
        throw std::invalid_argument("\"bytes\" is not base64");
      }
      throw std::invalid_argument("a JSON object other than {\"bytes\": ...} has no Variant form: " + shortDump(json));
    }
    default:
      break;
  }
  throw std::invalid_argument("no Variant form for " + shortDump(json));
}

}  // namespace

Variant variantFromJson(const Json& json) { return fromJson(json, 0); }

}  // namespace tevrak::calljson
