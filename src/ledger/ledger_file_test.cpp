/*
 * Exercises the ledger readers on fixture files and on short inline texts, with testSiteRule as
 * the domain rule. The tests cover encodings, header handling, row errors with their line numbers,
 * TOML rows, date forms and the size limits. Most check both halves of the result, the agreements
 * kept and the errors recorded, because one bad row must not cost the others.
 */
#include "ledger/ledger_file.h"

#include <gtest/gtest.h>

#include "automation/automation_error.h"
#include "ledger/agreement_fields.h"
#include "ledger/ledger_test_rule.h"

namespace tevrak::ledger {
namespace {

// An empty name yields the testdata folder itself, which the test of unreadable files uses.
std::filesystem::path fixture(const char* name) {
  return std::filesystem::path(TEVRAK_TEST_SOURCE_DIR) / "src" / "ledger" / "testdata" / name;
}

Ledger read(const char* name) { return readLedgerFile(fixture(name), testSiteRule); }

// The two rows that every spreadsheet form of the fixture holds.
void expectTheTwoPartners(const Ledger& ledger) {
  EXPECT_TRUE(ledger.rowErrors.empty());
  // ASSERT leaves only this helper, not the calling test, but it keeps the indexing below from
  // running past the end.
  ASSERT_EQ(ledger.agreements.size(), 2u);
  const audit::Agreement& first = ledger.agreements[0];
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.site, "www.shanshui.example");
  EXPECT_EQ(first.theirAnchor, "茶园网");
  EXPECT_EQ(first.ourAnchor, "山水旅游网");
  EXPECT_EQ(first.page, "/");
  EXPECT_EQ(first.agreedOn, "2026-03-05");
  EXPECT_EQ(first.contact, "QQ 10001");
  EXPECT_EQ(first.note, "老朋友, 互链\n第二行");
  const audit::Agreement& second = ledger.agreements[1];
  EXPECT_EQ(second.line, 4);
  EXPECT_EQ(second.site, "meishi.example");
  EXPECT_EQ(second.page, "/caipu/");
  EXPECT_EQ(second.agreedOn, "2026-01-20");
  EXPECT_EQ(second.contact, "微信 meishi88");
  EXPECT_EQ(second.note, "");
}

TEST(LedgerFileTest, SpreadsheetFormsReadTheSame) {
  for (const char* name : {"plain.csv", "bom-crlf.csv", "gbk.csv"}) {
    SCOPED_TRACE(name);
    expectTheTwoPartners(read(name));
  }
  // The encoding line is a comment: the rows stand one line further down.
  const Ledger declared = read("declared-gbk.csv");
  ASSERT_EQ(declared.agreements.size(), 2u);
  EXPECT_TRUE(declared.rowErrors.empty());
  EXPECT_EQ(declared.agreements[0].note, "老朋友, 互链\n第二行");
  EXPECT_EQ(declared.agreements[1].line, 5);
}

TEST(LedgerFileTest, BadRowsAreNamedByLineAndTheRestIsUsed) {
  const Ledger ledger = read("malformed.csv");
  std::vector<std::string> sites;
  for (const audit::Agreement& agreement : ledger.agreements) sites.push_back(agreement.site);
  // Rows on both sides of a fault survive, in the file's order.
  EXPECT_EQ(sites, (std::vector<std::string>{"fengzheng.example", "guqin.example"}));
  std::vector<int> lines;
  for (const audit::LedgerRowError& error : ledger.rowErrors) lines.push_back(error.line);
  // The impossible date, the row without a site, the quote never closed
  // (which swallows the row after it).
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 6}));
  ASSERT_EQ(ledger.rowErrors.size(), 3u);
  // The reason must quote the date as typed, so that the user can find it in the spreadsheet.
  EXPECT_NE(ledger.rowErrors[0].reason.find("2026-02-30"), std::string::npos);
}

TEST(LedgerFileTest, ASecondRowForASiteIsRefused) {
  const Ledger ledger =
      readLedger("site,date\nshanshui.example,2026-01-01\nSHANSHUI.example.,2026-02-01\n", LedgerFormat::Csv, testSiteRule);
  ASSERT_EQ(ledger.agreements.size(), 1u);
  ASSERT_EQ(ledger.rowErrors.size(), 1u);
  EXPECT_EQ(ledger.rowErrors[0].line, 3);
  EXPECT_NE(ledger.rowErrors[0].reason.find("line 2"), std::string::npos);
}

TEST(LedgerFileTest, WithoutAHeaderTheColumnsStandInOrder) {
  const Ledger ledger = readLedger("guqin.example,茶园网,古琴社,http://guqin.example/links.html#top,2026年2月3日,QQ 1,备注\n",
                                   LedgerFormat::Csv, testSiteRule);
  ASSERT_EQ(ledger.agreements.size(), 1u);
  EXPECT_EQ(ledger.agreements[0].page, "/links.html");
  EXPECT_EQ(ledger.agreements[0].agreedOn, "2026-02-03");
  EXPECT_EQ(ledger.agreements[0].note, "备注");
  // A page on a host other than the partner's makes the whole row unusable.
  const Ledger elsewhere =
      readLedger("guqin.example,,,http://other.example/,,,\n", LedgerFormat::Csv, testSiteRule);
  EXPECT_TRUE(elsewhere.agreements.empty());
  ASSERT_EQ(elsewhere.rowErrors.size(), 1u);
}

TEST(LedgerFileTest, TomlTablesAreRowsToo) {
  const Ledger ledger = read("ledger.toml");
  ASSERT_EQ(ledger.agreements.size(), 2u);
  EXPECT_EQ(ledger.agreements[0].site, "www.shanshui.example");
  EXPECT_EQ(ledger.agreements[0].agreedOn, "2026-03-05");
  EXPECT_EQ(ledger.agreements[0].note, "老朋友, 互链\n第二行");
  EXPECT_EQ(ledger.agreements[1].site, "meishi.example");
  EXPECT_EQ(ledger.agreements[1].page, "/caipu/");
  ASSERT_EQ(ledger.rowErrors.size(), 1u);
  // The unknown key "colour" refuses just its own row; the two sound tables are kept.
  EXPECT_EQ(ledger.rowErrors[0].line, 19);
  EXPECT_NE(ledger.rowErrors[0].reason.find("colour"), std::string::npos);
  try {
    readLedger("[[partner]]\nsite = \"x\n", LedgerFormat::Toml, testSiteRule);
    ADD_FAILURE() << "a broken TOML file was read";
  } catch (const automation::AutomationError& error) {
    EXPECT_NE(error.description().find("line 2"), std::string::npos) << error.description();
  }
}

TEST(LedgerFileTest, DatesAsSpreadsheetsWriteThem) {
  // Year, month and day must come in that order with one kind of separator: "2026-3/5" mixes two
  // and "5/3/2026" puts the year last. A time after the date is dropped. 29 February passes for
  // 2024, a leap year, and fails for 2025.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"2026-03-05", "2026-03-05"}, {"2026/3/5", "2026-03-05"},   {"2026.03.05", "2026-03-05"},
      {"2026年3月5日", "2026-03-05"}, {"2026/3/5 0:00", "2026-03-05"}, {"2024-02-29", "2024-02-29"},
      {"2025-02-29", std::nullopt}, {"2026-13-01", std::nullopt}, {"5/3/2026", std::nullopt},
      {"2026-03", std::nullopt},    {"2026-3/5", std::nullopt},   {"yesterday", std::nullopt},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(agreedDate(text), date) << text;
}

TEST(LedgerFileTest, HostileFilesAreBounded) {
  // One byte over the limit is the smallest size that must be refused.
  EXPECT_THROW(readLedger(std::string(kLargestLedger + 1, 'a'), LedgerFormat::Csv, testSiteRule),
               automation::AutomationError);
  EXPECT_THROW(readLedgerFile(fixture(""), testSiteRule), automation::AutomationError);
  EXPECT_THROW(readLedgerFile(fixture("no-such.csv"), testSiteRule), automation::AutomationError);
  // A cell one character too long refuses the row; it is not cut down to fit.
  const Ledger longCell = readLedger("site,note\nguqin.example," + std::string(kLongestField + 1, 'x') + "\n",
                                     LedgerFormat::Csv, testSiteRule);
  EXPECT_TRUE(longCell.agreements.empty());
  EXPECT_EQ(longCell.rowErrors.size(), 1u);
}

}  // namespace
}  // namespace tevrak::ledger
