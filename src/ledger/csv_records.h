// The records of a CSV text as spreadsheets save it: fields separated by
// commas, records by CRLF or LF, a field in double quotes may hold commas,
// line breaks and doubled quotes. Each record keeps the line it starts on,
// so that a fault can be named by its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevrak::ledger {

struct CsvRecord {
  int line = 0;  // from 1
  std::vector<std::string> fields;
  // Why the record could not be read as written (a quote left open, text
  // after a closing quote), as a message of the catalogue; nullptr for a
  // sound record.
  const char* fault = nullptr;
};

// The most cells a record keeps; a longer record carries a fault (whose
// words name the number).
inline constexpr std::size_t kMostCells = 64;  // as the fault's words say

// Records made of one empty field (blank lines) are left out. A quote left
// open swallows the rest of the text, as a spreadsheet would read it: that
// last record carries the fault. At most mostRecords records are read; the
// text after them is left unread.
std::vector<CsvRecord> readCsvRecords(std::string_view text, std::size_t mostRecords = SIZE_MAX);

}  // namespace tevrak::ledger
