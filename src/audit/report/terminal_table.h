// TerminalTable: rows of text printed as aligned columns, measured in
// terminal columns (display_width.h), so that Chinese text lines up with
// Latin text. Rows may be marked, and a marked row is coloured when the
// table is rendered for a terminal that shows colour.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tevrak::audit::report {

enum class Align { Left, Right };

// How a row stands out when colour is on.
enum class RowMark { Plain, Warning, Failure };

enum class Colour { Off, On };

class TerminalTable {
 public:
  struct Column {
    std::string title;
    Align align = Align::Left;
    // Longer cells are cut to this many columns, with an ellipsis; 0 means
    // no limit.
    std::size_t maxWidth = 0;
  };

  explicit TerminalTable(std::vector<Column> columns);

  // Cells beyond the column count are dropped and missing ones are empty.
  // Cells are printed as terminalSafe() makes them.
  void addRow(std::vector<std::string> cells, RowMark mark = RowMark::Plain);

  // The title line, a rule, then one line per row, each ending in "\n".
  // Columns are two spaces apart, and no line has trailing spaces.
  std::string render(Colour colour) const;

 private:
  struct Row {
    std::vector<std::string> cells;
    RowMark mark;
  };

  std::vector<std::size_t> columnWidths() const;
  std::string renderLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) const;

  std::vector<Column> columns_;
  std::vector<Row> rows_;
};

}  // namespace tevrak::audit::report
