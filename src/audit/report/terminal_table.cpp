/*
 * Collects rows and lays them out as aligned text. addRow settles a row's shape and contents at
 * once, but widths are worked out in render, since a later row may widen a column. Widths count
 * terminal columns rather than bytes, and colour codes go on after padding so that they do not
 * disturb the alignment.
 */
#include "audit/report/terminal_table.h"

#include <algorithm>

#include "audit/report/display_width.h"

namespace tevrak::audit::report {

namespace {

constexpr const char* kColumnGap = "  ";

const char* colourStart(RowMark mark) {
  switch (mark) {
    case RowMark::Warning: return "\x1b[33m";
    case RowMark::Failure: return "\x1b[31m";
    case RowMark::Plain: break;
  }
  return "";
}

constexpr const char* kColourEnd = "\x1b[0m";

std::string padded(const std::string& cell, std::size_t width, Align align) {
  const std::size_t used = displayWidth(cell);
  // The test keeps the unsigned subtraction from wrapping round when a cell is wider than asked.
  const std::string padding(width > used ? width - used : 0, ' ');
  return align == Align::Left ? cell + padding : padding + cell;
}

void trimTrailingSpaces(std::string& line) {
  // For a line of spaces alone find_last_not_of gives npos, and npos + 1 is 0, so the whole line
  // goes.
  line.erase(line.find_last_not_of(' ') + 1);
}

}  // namespace

TerminalTable::TerminalTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

void TerminalTable::addRow(std::vector<std::string> cells, RowMark mark) {
  // Stored rows have exactly one cell per column; columnWidths and renderLine index by column and
  // rely on it.
  cells.resize(columns_.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Escaping can lengthen a text, so it comes before the cut; the other way round a cell could
    // outgrow maxWidth.
    cells[i] = terminalSafe(cells[i]);
    if (columns_[i].maxWidth > 0) cells[i] = truncateToWidth(cells[i], columns_[i].maxWidth);
  }
  rows_.push_back({std::move(cells), mark});
}

std::vector<std::size_t> TerminalTable::columnWidths() const {
  std::vector<std::size_t> widths;
  for (const Column& column : columns_) widths.push_back(displayWidth(column.title));
  for (const Row& row : rows_) {
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], displayWidth(row.cells[i]));
  }
  return widths;
}

std::string TerminalTable::renderLine(const std::vector<std::string>& cells,
                                      const std::vector<std::size_t>& widths) const {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += kColumnGap;
    line += padded(cells[i], widths[i], columns_[i].align);
  }
  trimTrailingSpaces(line);
  return line;
}

std::string TerminalTable::render(Colour colour) const {
  const std::vector<std::size_t> widths = columnWidths();
  std::vector<std::string> titles;
  for (const Column& column : columns_) titles.push_back(column.title);
  std::string text = renderLine(titles, widths) + "\n";
  std::size_t ruleWidth = 0;
  for (std::size_t width : widths) ruleWidth += width;
  // Columns of 6 and 2 give 6 + 2 + 2 = 10 dashes. Without columns, size() - 1 would wrap round,
  // hence the test.
  ruleWidth += widths.empty() ? 0 : (widths.size() - 1) * std::char_traits<char>::length(kColumnGap);
  text += std::string(ruleWidth, '-') + "\n";
  for (const Row& row : rows_) {
    const std::string line = renderLine(row.cells, widths);
    if (colour == Colour::On && row.mark != RowMark::Plain) {
      text += colourStart(row.mark) + line + kColourEnd + "\n";
    } else {
      text += line + "\n";
    }
  }
  return text;
}

}  // namespace tevrak::audit::report
