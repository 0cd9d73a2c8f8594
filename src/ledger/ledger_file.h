// The exchange ledger: per partner, the site, the anchor texts agreed each
// way, the page their link must sit on, the date, the contact and a note,
// as a CSV file that a spreadsheet saved or as a TOML file.
//
// CSV: a header row names the columns (in English or Chinese: site / 网站,
// their anchor / 对方锚文本, our anchor / 我方锚文本, page / 链接页面,
// date / 交换日期, contact / 联系方式, note / 备注), in any order; without
// one the columns stand in that order. UTF-8 with or without a byte-order
// mark, UTF-16 with one, or the encoding a first line "# encoding: gbk"
// names; a file that is not UTF-8 and names none is read as GBK. Lines
// whose first cell starts with "#" are comments.
//
// TOML: one [[partner]] table per partner, with the keys site,
// their-anchor, our-anchor, page, date (a TOML date or a text), contact
// and note.
//
// A row that cannot be used is named by its line and skipped; the rest is
// used.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/agreement.h"

namespace tevrak::ledger {

struct Ledger {
  std::vector<audit::Agreement> agreements;  // in the file's order
  std::vector<audit::LedgerRowError> rowErrors;
};

// The audit's domain rule: what a webmaster typed for a site, reduced to the
// host the audit compares. Throws AutomationError for a text that holds no
// host name.
using SiteRule = std::function<std::string(std::string_view)>;

enum class LedgerFormat { Csv, Toml };

// Toml for a name ending in ".toml" (any case), else Csv.
LedgerFormat ledgerFormatOf(const std::filesystem::path& file);

// The largest ledger read, and the most rows used: a ledger is a
// spreadsheet of partners, not a data dump.
inline constexpr std::size_t kLargestLedger = 4 * 1024 * 1024;
inline constexpr std::size_t kMostAgreements = 10000;
inline constexpr std::size_t kLongestField = 2000;

// Throws AutomationError (invalid argument) for a TOML text that does not
// parse, naming its line, and for a ledger larger than kLargestLedger.
Ledger readLedger(std::string_view bytes, LedgerFormat format, const SiteRule& siteRule);

// As readLedger, for a file; the errors name it. Throws AutomationError for
// a file that cannot be read.
Ledger readLedgerFile(const std::filesystem::path& file, const SiteRule& siteRule);

}  // namespace tevrak::ledger
