// The server's cookie reader on any Cookie header (the input is the name
// asked for, a NUL, then the header): a value found lies in the header right
// after "name=", at the start of a pair, and holds no ";".
#include <string>

#include "fuzz_check.h"
#include "web/cookie_header.h"

namespace {
using tevrak::fuzz::check;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = tevrak::fuzz::splitAtNul(tevrak::fuzz::asText(data, size), 2);
  const std::string_view name = parts[0];
  const std::string_view header = parts[1];
  const auto value = tevrak::web::cookieValue(header, name);
  if (!value) return 0;
  check(value->data() >= header.data() && value->data() + value->size() <= header.data() + header.size(),
        "a value from outside the header");
  check(value->find(';') == std::string_view::npos, "a value that runs into the next pair", *value);
  const std::size_t at = static_cast<std::size_t>(value->data() - header.data());
  check(at >= name.size() + 1 && header.substr(at - name.size() - 1, name.size() + 1) == std::string(name) + "=",
        "a value not after its name", *value);
  const std::size_t start = at - name.size() - 1;
  std::size_t before = start;
  while (before > 0 && header[before - 1] == ' ') --before;
  check(before == 0 || header[before - 1] == ';', "a name found inside another pair", header);
  return 0;
}
