// The call tasks and results that workers and audits read from Redis,
// where anyone who can write to the server may have put anything. Any text
// is read or refused with the one error type, never another exception; a
// task or result that is read writes back as text that reads back to the
// same text.
#include <string>

#include "automation/automation_error.h"
#include "distributed/task_payload.h"
#include "fuzz_check.h"

namespace {

using tevrak::fuzz::check;

template <typename Decode, typename Encode>
void roundTrip(std::string_view text, Decode decode, Encode encode, const char* what) {
  std::string written;
  try {
    written = encode(decode(text));
  } catch (const tevrak::automation::AutomationError&) {
    return;
  }
  try {
    check(encode(decode(written)) == written, what, text);
  } catch (const tevrak::automation::AutomationError& error) {
    tevrak::fuzz::fail(what, error.description());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tevrak::fuzz::asText(data, size);
  using namespace tevrak::distributed;
  try {
    readTaskHeader(text);
  } catch (const tevrak::automation::AutomationError&) {
  }
  roundTrip(text, decodeTask, encodeTask, "a task read back otherwise");
  roundTrip(text, decodeResult, encodeResult, "a result read back otherwise");
  return 0;
}
