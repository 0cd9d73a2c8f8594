/*
 * Prints rows as an aligned text table that can be fitted to a given width. addRow makes the cells
 * printable and stores them; render then works out one layout for all rows and writes titles, a
 * rule and the rows with it. In a layout a width of 0 means that the column is not in the line,
 * which lineWidth, renderLine and the fitting steps all rely on. Colour goes on after all
 * measuring, so escape codes never count as width.
 */
#include "report/terminal_table.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "report/display_width.h"

namespace tevrak::report {

namespace {

constexpr std::string_view kColumnGap = "  ";
// The indent of a cell printed on a line of its own.
constexpr std::string_view kApartIndent = "     ";

const char* colourStart(RowMark mark) {
  switch (mark) {
    case RowMark::Warning:
      return "\x1b[33m";
    case RowMark::Failure:
      return "\x1b[31m";
    case RowMark::Plain:
      break;
  }
  return "";
}

constexpr const char* kColourEnd = "\x1b[0m";

std::string padded(const std::string& cell, std::size_t width, Align align) {
  const std::string text = displayWidth(cell) > width ? truncateToWidth(cell, width) : cell;
  const std::size_t used = displayWidth(text);
  const std::string padding(width > used ? width - used : 0, ' ');
  return align == Align::Left ? text + padding : padding + text;
}

// For a line of spaces only, npos + 1 wraps to 0 and the whole line goes.
void trimTrailingSpaces(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

// Gaps lie only between shown columns: widths 10, 0 and 5 give 15 + 2 = 17.
std::size_t lineWidth(const std::vector<std::size_t>& widths) {
  std::size_t total = 0, shown = 0;
  for (std::size_t width : widths) {
    if (width == 0) continue;
    total += width;
    ++shown;
  }
  return total + (shown > 0 ? (shown - 1) * kColumnGap.size() : 0);
}

}  // namespace

TerminalTable::TerminalTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

void TerminalTable::addRow(std::vector<std::string> cells, RowMark mark) {
  // Missing cells become empty and surplus ones are dropped, so each row can be indexed by column.
  cells.resize(columns_.size());
  for (std::string& cell : cells) cell = terminalSafe(cell);
  rows_.push_back({std::move(cells), mark});
}

TerminalTable::Layout TerminalTable::layoutFor(std::optional<std::size_t> width) const {
  Layout layout;
  // At least 1, since 0 would hide a column with an empty title and empty cells.
  for (const Column& column : columns_) layout.widths.push_back(std::max<std::size_t>(displayWidth(column.title), 1));
  for (const Row& row : rows_) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      layout.widths[i] = std::max(layout.widths[i], displayWidth(row.cells[i]));
    }
  }
  if (!width || lineWidth(layout.widths) <= *width) return layout;

  for (std::size_t i = 0; i < columns_.size() && !layout.apart; ++i) {
    if (columns_[i].apartWhenCramped) {
      layout.apart = i;
      layout.widths[i] = 0;
    }
  }
  // Cut one column that may shrink, of the lowest shrink order up to
  // orderLimit, the widest among equals.
  const auto shrinkOnce = [&](int orderLimit) {
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::size_t least = std::max(columns_[i].shrinkTo, displayWidth(columns_[i].title));
      if (columns_[i].shrinkTo == 0 || columns_[i].shrinkOrder > orderLimit || layout.widths[i] <= least) continue;
      const auto rank = [&](std::size_t column) {
        // The order is negated so that a lower one ranks higher; on a full tie the leftmost column
        // stays chosen.
        return std::pair(-columns_[column].shrinkOrder, layout.widths[column]);
      };
      if (!next || rank(i) > rank(*next)) next = i;
    }
    // One unit at a time, so widths of 20 and 18 with the same order first meet at 18 and then
    // shrink in turn.
    if (next) --layout.widths[*next];
    return next.has_value();
  };
  // Leave out the column of the highest drop rank.
  const auto dropOnce = [&] {
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].dropRank == 0 || layout.widths[i] == 0) continue;
      if (!next || columns_[i].dropRank > columns_[*next].dropRank) next = i;
    }
    if (next) layout.widths[*next] = 0;
    return next.has_value();
  };
  // The first shrink order is cut before any column is left out; the later
  // ones only when leaving columns out was not enough.
  while (lineWidth(layout.widths) > *width) {
    // Each pass makes one change and measures again, stopping when no step can help. Columns cut
    // earlier do not grow back after one is left out.
    if (!shrinkOnce(1) && !dropOnce() && !shrinkOnce(std::numeric_limits<int>::max())) break;
  }
  return layout;
}

std::string TerminalTable::renderLine(const std::vector<std::string>& cells, const Layout& layout) const {
  std::string line;
  bool first = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (layout.widths[i] == 0) continue;
    if (!first) line += kColumnGap;
    first = false;
    line += padded(cells[i], layout.widths[i], columns_[i].align);
  }
  trimTrailingSpaces(line);
  return line;
}

std::string TerminalTable::render(Colour colour, std::optional<std::size_t> width) const {
  const Layout layout = layoutFor(width);
  // A table too narrow for its fixed columns is cut at the edge.
  const auto fitted = [&](const std::string& line) {
    return width && displayWidth(line) > *width ? truncateToWidth(line, *width) : line;
  };
  std::vector<std::string> titles;
  for (const Column& column : columns_) titles.push_back(column.title);
  std::string text = fitted(renderLine(titles, layout)) + "\n";
  std::size_t ruleWidth = lineWidth(layout.widths);
  if (width) ruleWidth = std::min(ruleWidth, *width);
  text += std::string(ruleWidth, '-') + "\n";
  for (const Row& row : rows_) {
    std::string lines = fitted(renderLine(row.cells, layout));
    if (layout.apart && !row.cells[*layout.apart].empty()) {
      // layout.apart is only set when a width was given, so reading *width is allowed here. A
      // width of 5 or less still leaves room for 1.
      const std::size_t room = *width > kApartIndent.size() ? *width - kApartIndent.size() : 1;
      lines += "\n" + std::string(kApartIndent) + truncateToWidth(row.cells[*layout.apart], room);
    }
    if (colour == Colour::On && row.mark != RowMark::Plain) {
      // The colour spans both lines of a row with an apart cell.
      text += colourStart(row.mark) + lines + kColourEnd + "\n";
    } else {
      text += lines + "\n";
    }
  }
  return text;
}

}  // namespace tevrak::report
