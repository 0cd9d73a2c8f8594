// A form's or a query's fields, as a script page reads them: every name and
// value is valid UTF-8, there are no more fields than the text has parts,
// and the fields encoded again (as Server.URLEncode does) read back the same.
#include <string>

#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "web/form_fields.h"
#include "web/script/server_encoding.h"

namespace {
using tevrak::fuzz::check;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tevrak::fuzz::asText(data, size);
  const tevrak::web::script::NamedValues fields = tevrak::web::parseFormFields(text);
  std::size_t parts = 1;
  for (char c : text) parts += c == '&' ? 1 : 0;
  check(fields.size() <= parts, "more fields than parts of the text");
  std::string again;
  for (const auto& [name, value] : fields) {
    check(tevrak::automation::isValidUtf8(name) && tevrak::automation::isValidUtf8(value), "a field not in UTF-8",
          name);
    again += again.empty() ? "" : "&";
    again += tevrak::web::script::urlEncode(name) + "=" + tevrak::web::script::urlEncode(value);
  }
  check(tevrak::web::parseFormFields(again) == fields, "the fields encoded again read differently", again);
  return 0;
}
