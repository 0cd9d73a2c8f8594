// The ledger reader on any file (the first byte chooses CSV or TOML): it
// reads or refuses, never crashes, and every row it keeps or skips has a
// line within the text, each agreement a site and a page that is a path.
#include <algorithm>
#include <string>

#include "automation/automation_error.h"
#include "automation/utf8_validation.h"
#include "fuzz_check.h"
#include "ledger/ledger_file.h"

namespace {

using tevrak::fuzz::check;

// Any text without a space or a control is a host here: the reader's
// bounds are under test, not the domain rule.
std::string anyHost(std::string_view text) {
  if (text.empty() || std::any_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= 0 && c < 32); })) {
    throw tevrak::automation::AutomationError::invalidArgument("no host");
  }
  return std::string(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto format = data[0] % 2 == 0 ? tevrak::ledger::LedgerFormat::Csv : tevrak::ledger::LedgerFormat::Toml;
  const std::string_view text = tevrak::fuzz::asText(data + 1, size - 1);
  // No more lines than bytes, whatever the encoding and line ends.
  const int lines = static_cast<int>(text.size()) + 1;
  tevrak::ledger::Ledger ledger;
  try {
    ledger = tevrak::ledger::readLedger(text, format, anyHost);
  } catch (const tevrak::automation::AutomationError&) {
    return 0;
  }
  check(ledger.agreements.size() <= tevrak::ledger::kMostAgreements, "more agreements than the most");
  for (const auto& agreement : ledger.agreements) {
    check(agreement.line >= 1 && agreement.line <= lines, "an agreement's line outside the text");
    check(!agreement.site.empty(), "an agreement without a site");
    check(!agreement.page.empty() && agreement.page.front() == '/', "a page that is not a path", agreement.page);
    check(tevrak::automation::isValidUtf8(agreement.note), "a note that is not UTF-8");
  }
  for (const auto& error : ledger.rowErrors) {
    check(error.line >= 1 && error.line <= lines, "a row error's line outside the text");
  }
  return 0;
}
