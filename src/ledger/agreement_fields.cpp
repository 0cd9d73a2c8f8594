/*
 * Turns the text cells of a ledger row into an agreement, or into a fault that says why the row
 * cannot be used. columnNamed tells which column a header cell stands for; agreementOf trims the
 * cells, puts the site through the caller's rule, reduces the page to a path and has agreedDate
 * normalise the date. The first fault found ends the row. rowError then joins a fault's message
 * and values into a readable reason, and keeps both beside it.
 */
#include "ledger/agreement_fields.h"

#include <chrono>
#include <cstdio>

#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "report/report_language.h"

namespace tevrak::ledger {

namespace {

// The result is a view into text and must not outlive it. Text of blanks alone returns early,
// since there is no first or last character to cut between.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Reads digits at text[at...]; advances at past them.
std::optional<int> number(std::string_view text, std::size_t& at, std::size_t most) {
  // The digit limit also keeps value from overflowing: callers ask for four digits at most, so
  // 9999 is the largest result.
  int value = 0;
  std::size_t digits = 0;
  while (at < text.size() && digits < most && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool skip(std::string_view text, std::size_t& at, std::string_view separator) {
  // substr throws if at lies beyond the end; callers move at only past characters they have
  // matched, so it can reach the end but not pass it.
  if (text.substr(at).starts_with(separator)) {
    at += separator.size();
    return true;
  }
  return false;
}

// The path (and query) of a page address, without its fragment; "/" for none.
std::string pathOf(std::string_view rest) {
  // "links.html#top" becomes "/links.html", and "?id=3" becomes "/?id=3".
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (rest.empty()) return "/";
  if (rest.front() != '/') return "/" + std::string(rest);
  return std::string(rest);
}

}  // namespace

std::optional<Column> columnNamed(std::string_view header) {
  std::string name = automation::toLowerAscii(trimmed(header));
  // Working byte by byte does not harm Chinese names, because in UTF-8 every byte of a multibyte
  // character is 0x80 or higher.
  for (char& c : name) {
    if (c == '_' || c == '-') c = ' ';
  }
  struct Name {
    const char* text;
    Column column;
  };
  static constexpr Name kNames[] = {
      {"site", Column::Site},           {"partner", Column::Site},           {"网站", Column::Site},
      {"站点", Column::Site},           {"网址", Column::Site},              {"对方网站", Column::Site},
      {"their anchor", Column::TheirAnchor}, {"对方锚文本", Column::TheirAnchor}, {"对方链接文字", Column::TheirAnchor},
      {"our anchor", Column::OurAnchor},     {"我方锚文本", Column::OurAnchor},   {"我方链接文字", Column::OurAnchor},
      {"page", Column::Page},           {"链接页面", Column::Page},          {"页面", Column::Page},
      {"date", Column::Date},           {"交换日期", Column::Date},          {"日期", Column::Date},
      {"contact", Column::Contact},     {"联系方式", Column::Contact},       {"联系人", Column::Contact},
      {"note", Column::Note},           {"备注", Column::Note},
  };
  for (const Name& known : kNames) {
    if (name == known.text) return known.column;
  }
  return std::nullopt;
}

std::optional<std::string> agreedDate(std::string_view text) {
  text = trimmed(text);
  if (const std::size_t space = text.find(' '); space != std::string_view::npos) text = text.substr(0, space);
  std::size_t at = 0;
  const auto year = number(text, at, 4);
  // The year needs exactly four digits: "26-3-5" stops at position 2 and is refused.
  if (!year || at != 4) return std::nullopt;
  std::string_view separator;
  // The separator is remembered because the same one must follow the month, so "2026-3/5" is
  // refused; 年 is paired with 月 instead.
  for (std::string_view candidate : {"-", "/", ".", "年"}) {
    if (skip(text, at, candidate)) {
      separator = candidate;
      break;
    }
  }
  if (separator.empty()) return std::nullopt;
  const auto month = number(text, at, 2);
  if (!month || !skip(text, at, separator == "年" ? "月" : separator)) return std::nullopt;
  const auto day = number(text, at, 2);
  if (!day) return std::nullopt;
  // The closing 日 may be missing, but nothing else may follow the day: "2026-03-051" reads 05 as
  // the day and is refused for the 1 left over.
  if (separator == "年") skip(text, at, "日");
  if (at != text.size()) return std::nullopt;
  // The calendar check refuses what the digit counts let through, such as month 13 or 2026-02-30.
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  char formatted[32];
  std::snprintf(formatted, sizeof formatted, "%04d-%02d-%02d", *year, *month, *day);
  return std::string(formatted);
}

audit::LedgerRowError rowError(int line, RowFault fault) {
  audit::LedgerRowError error;
  error.line = line;
  error.message = fault.message;
  std::string reason = fault.message;
  // Marks are filled from the highest down, so that %1 is not found inside %10 while %10 is still
  // waiting for its value.
  for (std::size_t i = fault.values.size(); i-- > 0;) {
    const std::string mark = "%" + std::to_string(i + 1);
    // The search resumes after the inserted value; a value that holds its own mark, such as a site
    // written "%1", would otherwise be replaced forever.
    for (std::size_t at = reason.find(mark); at != std::string::npos; at = reason.find(mark, at + fault.values[i].size())) {
      reason.replace(at, mark.size(), fault.values[i]);
    }
  }
  error.reason = std::move(reason);
  error.values = std::move(fault.values);
  return error;
}

std::variant<audit::Agreement, RowFault> agreementOf(const AgreementFields& fields, const SiteRule& siteRule) {
  // A column the row lacks and a cell of blanks both come out as empty text.
  const auto cell = [&](Column column) {
    const auto& value = fields.cells[static_cast<std::size_t>(column)];
    return value ? std::string(trimmed(*value)) : std::string();
  };
  // The limit applies to every cell in bytes before trimming, so surrounding blanks count too.
  for (const auto& value : fields.cells) {
    if (value && value->size() > kLongestField) {
      return RowFault{report::trLater("a cell longer than %1 bytes"), {std::to_string(kLongestField)}};
    }
  }
  audit::Agreement agreement;
  agreement.line = fields.line;
  const std::string site = cell(Column::Site);
  if (site.empty()) return RowFault{report::trLater("no site"), {}};
  // The rule refuses a name by throwing, which becomes a fault of this row; other kinds of
  // exception pass through to the caller.
  try {
    agreement.site = siteRule(site);
  } catch (const automation::AutomationError&) {
    return RowFault{report::trLater("the site %1 is not a host name"), {site}};
  }
  agreement.theirAnchor = cell(Column::TheirAnchor);
  agreement.ourAnchor = cell(Column::OurAnchor);
  const std::string page = cell(Column::Page);
  if (!page.empty()) {
    if (page.front() == '/') {
      agreement.page = pathOf(page);
    } else {
      // An address, with or without its scheme: its host must be the site's.
      std::string_view rest = page;
      const std::string lowered = automation::toLowerAscii(rest.substr(0, 8));
      for (std::string_view scheme : {"http://", "https://"}) {
        if (lowered.starts_with(scheme)) rest.remove_prefix(scheme.size());
      }
      const std::size_t slash = rest.find_first_of("/?#");
      std::string host;
      try {
        host = siteRule(rest.substr(0, slash));
      } catch (const automation::AutomationError&) {
        return RowFault{report::trLater("the page %1 is not an address"), {page}};
      }
      // Both sides have been through siteRule, so spellings that the rule makes equal count as the
      // same site.
      if (host != agreement.site) {
        return RowFault{report::trLater("the page %1 is not on the site %2"), {page, agreement.site}};
      }
      agreement.page = pathOf(slash == std::string_view::npos ? std::string_view() : rest.substr(slash));
    }
  }
  if (const std::string date = cell(Column::Date); !date.empty()) {
    agreement.agreedOn = agreedDate(date);
    if (!agreement.agreedOn) return RowFault{report::trLater("the date %1 is not a date (write 2026-03-05)"), {date}};
  }
  agreement.contact = cell(Column::Contact);
  agreement.note = cell(Column::Note);
  return agreement;
}

}  // namespace tevrak::ledger
