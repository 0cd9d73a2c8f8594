// A ledger file's bytes as UTF-8 text, in the encoding it was saved in (the
// rules are ledger_file.h's).
#pragma once

#include <string>
#include <string_view>

namespace tevrak::ledger {

std::string ledgerText(std::string_view bytes);

}  // namespace tevrak::ledger
