/*
 * Tests the CSV exports mostly by reading them back, so that cells are compared after quoting is
 * undone. The tests share sampleAudit, and rowsOf turns an export into plain rows; the template is
 * also read as a ledger and written to disk.
 */
#include "ledger/ledger_export.h"

#include <gtest/gtest.h>

#include <fstream>

#include "automation/automation_error.h"
#include "ledger/csv_records.h"
#include "ledger/ledger_test_rule.h"
#include "testing/temporary_folder.h"

namespace tevrak::ledger {
namespace {

using history::PartnerRecord;
using Rows = std::vector<std::vector<std::string>>;

// One argument sets both back-link fields, so nullopt stands for a partner that does not link
// back.
PartnerRecord partnerOf(const std::string& host, const std::string& anchor, std::optional<std::string> backLinkText) {
  PartnerRecord partner;
  partner.host = host;
  partner.address = "http://" + host + "/";
  partner.anchorText = anchor;
  partner.verdict = "ok";
  partner.backLinkAnchor = backLinkText.has_value();
  partner.backLinkText = std::move(backLinkText);
  return partner;
}

Rows rowsOf(const std::string& csv) {
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
  Rows rows;
  // The three bytes of the mark are cut off, or they would become part of the first header cell.
  for (CsvRecord& record : readCsvRecords(std::string_view(csv).substr(3))) rows.push_back(std::move(record.fields));
  return rows;
}

history::AuditRecord sampleAudit() {
  history::AuditRecord audit;
  // 20798 days of 86400000 milliseconds each, counted from 1970-01-01.
  audit.started = 20798LL * 24 * 60 * 60 * 1000;  // 2026-12-11
  // guqin.example appears twice with different link texts, to show which entry is used. Its first
  // text starts like a formula, and the stray partner's anchor holds HTML entities that must come
  // out decoded.
  audit.partners = {partnerOf("www.shanshui.example", "山水旅游网", "茶园网"),
                    partnerOf("guqin.example", "古琴社", "=HYPERLINK(\"x\")"),
                    partnerOf("stray.example", "&lt;b&gt;", std::nullopt),
                    partnerOf("guqin.example", "古琴社", "茶园网")};
  return audit;
}

TEST(LedgerExportTest, TheTemplateReadsBackAsALedgerOfThePartners) {
  const std::string csv = ledgerTemplateCsv(sampleAudit());
  const Rows rows = rowsOf(csv);
  // Four partners on three hosts give three rows below the header.
  ASSERT_EQ(rows.size(), 4u);  // the header, each host once
  EXPECT_EQ(rows[1], (std::vector<std::string>{"www.shanshui.example", "茶园网", "山水旅游网", "", "", "", ""}));
  // A cell from the web is never a formula to the spreadsheet.
  EXPECT_EQ(rows[2][1], "'=HYPERLINK(\"x\")");
  EXPECT_EQ(rows[3][2], "<b>");
  const Ledger ledger = readLedger(csv, LedgerFormat::Csv, testSiteRule);
  EXPECT_TRUE(ledger.rowErrors.empty());
  ASSERT_EQ(ledger.agreements.size(), 3u);
  EXPECT_EQ(ledger.agreements[0].theirAnchor, "茶园网");
}

TEST(LedgerExportTest, TheLedgerComesBackWithTheFindingsBesideEachRow) {
  const Ledger ledger = readLedger(
      "site,their anchor,our anchor,page,date,contact,note\n"
      "shanshui.example,茶园网,山水,/links.html,2026-01-05,QQ 1,\"两行\n备注\"\n"
      "guqin.example,茶园网,古琴,,,,\n"
      "gone.example,茶园网,旧友,,,微信 g,\n",
      LedgerFormat::Csv, testSiteRule);
  const Rows rows = rowsOf(ledgerWithFindingsCsv(ledger, sampleAudit(), testSiteRule));
  // The header, the three agreements in ledger order, and the one partner that no agreement names.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].back(), "audited");
  EXPECT_EQ(rows[1],
            (std::vector<std::string>{"shanshui.example", "茶园网", "山水", "/links.html", "2026-01-05", "QQ 1",
                                      "两行\n备注", "not-on-agreed-page", "茶园网", "ok", "2026-12-11"}));
  // The first guqin.example entry is the one compared; the second has the agreed text and would
  // not have given this finding.
  EXPECT_EQ(rows[2][7], "anchor-changed");
  EXPECT_EQ(rows[3][0], "gone.example");
  EXPECT_EQ(rows[3][7], "we-dropped");
  EXPECT_EQ(rows[4][0], "stray.example");
  EXPECT_EQ(rows[4][7], "not-in-ledger");
}

TEST(LedgerExportTest, TheTemplateFileHoldsTheTemplateOrTheWriteFails) {
  const testing::TemporaryFolder folder("ledger");
  const std::filesystem::path file = folder.path() / "ledger.csv";
  // The older text lets the comparison below catch a write that adds to the file instead of
  // replacing it.
  std::ofstream(file) << "an older ledger, longer than the template would be if it were not replaced whole";
  writeLedgerTemplate(file, sampleAudit());
  EXPECT_EQ(testing::readWholeFile(file), ledgerTemplateCsv(sampleAudit()));
  try {
    // On Linux /dev/full opens normally but refuses every write for lack of space, so this reaches
    // the check after the flush rather than a failed open.
    writeLedgerTemplate("/dev/full", sampleAudit());
    ADD_FAILURE() << "a full disk took the template";
  } catch (const automation::AutomationError& error) {
    EXPECT_EQ(error.description(), "cannot write /dev/full");
  }
}

}  // namespace
}  // namespace tevrak::ledger
