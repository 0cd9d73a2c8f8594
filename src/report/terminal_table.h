// TerminalTable: rows of text printed as aligned columns, measured in
// terminal columns (display_width.h), so that Chinese text lines up with
// Latin text. Rows may be marked, and a marked row is coloured when the
// table is rendered for a terminal that shows colour.
//
// Laid out for a width, the table fits it: columns that may shrink are cut
// with "…" down to their least width, a column that may stand apart moves
// to a line of its own under each row, and columns that may go are left out,
// the least needed first. Laid out in full, every cell is whole and each row
// is one line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tevrak::report {

enum class Align { Left, Right };

// How a row stands out when colour is on.
enum class RowMark { Plain, Warning, Failure };

enum class Colour { Off, On };

class TerminalTable {
 public:
  struct Column {
    std::string title;
    Align align = Align::Left;
    // The least width a cramped table cuts this column's cells to; 0: the
    // column is never cut.
    std::size_t shrinkTo = 0;
    // A cramped table prints this column on a line of its own under the row.
    bool apartWhenCramped = false;
    // A cramped table that still does not fit leaves out the columns with
    // the highest rank first; 0: never left out.
    int dropRank = 0;
    // Columns that may shrink are cut in this order, the lowest first and
    // the widest first among equals.
    int shrinkOrder = 1;
  };

  explicit TerminalTable(std::vector<Column> columns);

  // Cells beyond the column count are dropped and missing ones are empty.
  // Cells are printed as terminalSafe() makes them.
  void addRow(std::vector<std::string> cells, RowMark mark = RowMark::Plain);

  // The title line, a rule, then the rows, each line ending in "\n".
  // Columns are two spaces apart, and no line has trailing spaces. With a
  // width, no line is wider than it; without one, every cell is whole.
  std::string render(Colour colour, std::optional<std::size_t> width = std::nullopt) const;

 private:
  struct Row {
    std::vector<std::string> cells;
    RowMark mark;
  };
  struct Layout {
    std::vector<std::size_t> widths;   // 0 for a column left out of the line
    std::optional<std::size_t> apart;  // the column printed under the row
  };

  Layout layoutFor(std::optional<std::size_t> width) const;
  std::string renderLine(const std::vector<std::string>& cells, const Layout& layout) const;

  std::vector<Column> columns_;
  std::vector<Row> rows_;
};

}  // namespace tevrak::report
