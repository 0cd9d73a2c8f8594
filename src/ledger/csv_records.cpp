/*
 * Splits CSV text into records in one pass over its bytes. Two flags, inside quotes and just past
 * a closing quote, decide what each byte means, while endField and endRecord move the gathered
 * text onward and reset the state for what follows.
 */
#include "ledger/csv_records.h"

#include <string>

#include "report/report_language.h"

namespace tevrak::ledger {

std::vector<CsvRecord> readCsvRecords(std::string_view text, std::size_t mostRecords) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  int line = 1;
  record.line = line;
  std::size_t i = 0;
  bool quoted = false;       // inside a quoted field
  bool afterQuote = false;   // a quoted field has closed, and its comma has not come yet
  const auto endField = [&] {
    // Cells past the limit are dropped while reading goes on, so the next record still starts at
    // the right place.
    if (record.fields.size() < kMostCells) {
      record.fields.push_back(std::move(field));
    } else if (!record.fault) {
      record.fault = report::trLater("more than 64 cells");
    }
    field.clear();
    afterQuote = false;
  };
  const auto endRecord = [&] {
    endField();
    // A line holding only a pair of quotes also counts as blank.
    const bool blank = record.fields.size() == 1 && record.fields.front().empty() && !record.fault;
    if (!blank) records.push_back(std::move(record));
    record = CsvRecord{};
    record.line = line;
  };
  while (i < text.size() && records.size() < mostRecords) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          i += 2;
          continue;
        }
        quoted = false;
        afterQuote = true;
      } else {
        // Inside quotes only LF advances the line count; a lone CR stays in the text uncounted.
        if (c == '\n') ++line;
        // A spreadsheet writes CRLF inside a quoted field too; the text keeps LF.
        if (!(c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) field += c;
      }
      ++i;
      continue;
    }
    if (c == ',') {
      endField();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      // Counted before endRecord, which stamps the next record with this number.
      ++line;
      endRecord();
    } else if (c == '"' && field.empty() && !afterQuote) {
      quoted = true;
    } else {
      if (afterQuote && !record.fault) record.fault = report::trLater("text after a closing quote");
      field += c;
    }
    ++i;
  }
  // This replaces a fault found earlier in the same record.
  if (quoted) record.fault = report::trLater("a quote opened here is never closed");
  // Files a last record that has no line break after it; text ending in a break adds nothing.
  if (records.size() < mostRecords && (quoted || !field.empty() || !record.fields.empty())) endRecord();
  return records;
}

}  // namespace tevrak::ledger
