/*
 * Tests the CSV reader on literal texts, checking the fields, the starting lines and the faults of
 * the records it returns.
 */
#include "ledger/csv_records.h"

#include <gtest/gtest.h>

namespace tevrak::ledger {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvRecordsTest, QuotedFieldsHoldCommasQuotesAndLineBreaks) {
  const auto records = readCsvRecords("a,\"b, c\",\"say \"\"hi\"\"\"\r\n\r\n\"one\r\ntwo\",x\n,last");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].fields, (Fields{"a", "b, c", "say \"hi\""}));
  EXPECT_EQ(records[0].line, 1);
  EXPECT_EQ(records[1].fields, (Fields{"one\ntwo", "x"}));
  EXPECT_EQ(records[1].line, 3);
  EXPECT_EQ(records[2].fields, (Fields{"", "last"}));
  EXPECT_EQ(records[2].line, 5);
  for (const CsvRecord& record : records) EXPECT_FALSE(record.fault);
}

TEST(CsvRecordsTest, FaultsNameTheRecordTheyAreIn) {
  const auto records = readCsvRecords("ok,1\n\"closed\"after,2\nfine,3\n\"open,4\nswallowed,5\n");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_FALSE(records[0].fault);
  EXPECT_TRUE(records[1].fault);
  EXPECT_EQ(records[1].line, 2);
  EXPECT_FALSE(records[2].fault);
  EXPECT_TRUE(records[3].fault);
  EXPECT_EQ(records[3].line, 4);
}

TEST(CsvRecordsTest, HostileTextIsBounded) {
  // 100000 commas make 100001 cells, of which 64 are kept, and the next line still reads normally.
  const auto wide = readCsvRecords(std::string(100000, ',') + "\nnext\n");
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].fields.size(), kMostCells);
  EXPECT_TRUE(wide[0].fault);
  EXPECT_EQ(wide[1].line, 2);
  std::string tall;
  for (int i = 0; i < 100; ++i) tall += "row\n";
  EXPECT_EQ(readCsvRecords(tall, 10).size(), 10u);
}

TEST(CsvRecordsTest, EmptyTextHasNoRecords) {
  EXPECT_TRUE(readCsvRecords("").empty());
  EXPECT_TRUE(readCsvRecords("\r\n\n").empty());
}

}  // namespace
}  // namespace tevrak::ledger
