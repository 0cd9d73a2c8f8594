// One ledger row's cells, by what they mean, made into an agreement: the
// site under the domain rule, the page as a path on it, the date checked.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audit/agreement.h"
#include "ledger/ledger_file.h"

namespace tevrak::ledger {

enum class Column { Site, TheirAnchor, OurAnchor, Page, Date, Contact, Note };
inline constexpr Column kColumns[] = {Column::Site,    Column::TheirAnchor, Column::OurAnchor, Column::Page,
                                      Column::Date,    Column::Contact,     Column::Note};
inline constexpr std::size_t kColumnCount = std::size(kColumns);

// The column a header cell names, in English ("their anchor", "their_anchor",
// "Their-Anchor") or Chinese ("对方锚文本"); nullopt for none.
std::optional<Column> columnNamed(std::string_view header);

struct AgreementFields {
  int line = 0;
  std::optional<std::string> cells[kColumnCount];
};

// Why a row cannot be used: a message of the catalogue and its values.
struct RowFault {
  const char* message;
  std::vector<std::string> values;
};

// The row's error at line.
audit::LedgerRowError rowError(int line, RowFault fault);

// The agreement, or why the row cannot be used.
std::variant<audit::Agreement, RowFault> agreementOf(const AgreementFields& fields, const SiteRule& siteRule);

// "2026-03-05", "2026/3/5", "2026.3.5", "2026年3月5日", with a time after a
// space ignored ("2026/3/5 0:00"), as "2026-03-05"; nullopt for any other
// text or a day the calendar lacks.
std::optional<std::string> agreedDate(std::string_view text);

}  // namespace tevrak::ledger
