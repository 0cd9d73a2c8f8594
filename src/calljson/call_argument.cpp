#include "calljson/call_argument.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tevrak::calljson {

using automation::Variant;

Variant parseCallArgument(std::string_view text) {
  if (text.starts_with("@@") || text.starts_with("::")) return Variant(text.substr(1));
  if (text.starts_with("@")) {
    std::string path(text.substr(1));
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::invalid_argument("cannot read " + path);
    automation::ByteArray bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Variant(std::move(bytes));
  }
  if (text == ":empty") return Variant();
  if (text.starts_with(":int:")) {
    std::string_view digits = text.substr(5);
    std::int16_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
      throw std::invalid_argument("not a 16-bit integer: " + std::string(digits));
    return Variant::int16(number);
  }
  if (text.starts_with(":")) {
    throw std::invalid_argument("unknown argument form " + std::string(text) +
                                " (use :empty, :int:N, or double the ':' for a string)");
  }
  return Variant(text);
}

}  // namespace tevrak::calljson
