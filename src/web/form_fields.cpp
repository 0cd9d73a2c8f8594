/*
 * Splits form text at "&" and "=" and decodes each part.
 */
#include "web/form_fields.h"

#include "web/script/server_encoding.h"

namespace tevrak::web {

script::NamedValues parseFormFields(std::string_view text) {
  script::NamedValues fields;
  std::size_t at = 0;
  while (at <= text.size()) {
    // The last field ends at the text's end; at then passes the size and stops the loop.
    std::size_t end = std::min(text.find('&', at), text.size());
    std::string_view field = text.substr(at, end - at);
    if (!field.empty()) {
      // Splitting before decoding keeps an encoded "%3D" as data; "a=b=c" gives "b=c".
      std::size_t equals = field.find('=');
      std::string_view name = field.substr(0, equals);
      std::string_view value = equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
      fields.emplace_back(script::urlDecode(name), script::urlDecode(value));
    }
    at = end + 1;
  }
  return fields;
}

}  // namespace tevrak::web
