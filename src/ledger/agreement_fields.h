// One ledger row's cells, by what they mean, made into an agreement: the
// site under the domain rule, the page as a path on it, the date checked.
#pragma once

#include <optional>
#include <string>
#include <variant>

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

// The agreement, or the reason the row cannot be used.
std::variant<audit::Agreement, std::string> agreementOf(const AgreementFields& fields, const SiteRule& siteRule);

// "2026-03-05", "2026/3/5", "2026.3.5", "2026年3月5日", with a time after a
// space ignored ("2026/3/5 0:00"), as "2026-03-05"; nullopt for any other
// text or a day the calendar lacks.
std::optional<std::string> agreedDate(std::string_view text);

}  // namespace tevrak::ledger
