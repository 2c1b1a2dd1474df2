/*
 * Reads back the table that sweep --summary writes. Lines are split off one at a time and blank
 * lines skipped. The first other line goes to read_header, which makes one SummaryVariable per
 * group of four columns. Each later line goes to read_row, which appends one value to every
 * column. At the first problem the table is cleared and the line number, counted from 1 with blank
 * lines included, is reported with the reason.
 */
#include "commands/summary_table.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace zv {
namespace {

// The suffix order is the column order within a group and the order in which read_row fills mean,
// p05, p50 and p95.
constexpr std::array<std::string_view, 4> kStats = {"_mean", "_p05", "_p50", "_p95"};

// TEXT without the blanks around it.
std::string_view trimmed(std::string_view text) {
  // An all-blank text gives an empty view.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The cells of a line, split at every comma, each trimmed.
std::vector<std::string_view> cells_of(std::string_view line) {
  std::vector<std::string_view> cells;
  for (std::size_t from = 0;;) {
    // With no comma left, substr takes the rest; "a,,b" gives "a", "", "b", and a trailing comma
    // gives an empty last cell.
    const auto comma = line.find(',', from);
    cells.push_back(trimmed(line.substr(from, comma - from)));
    if (comma == std::string_view::npos) return cells;
    from = comma + 1;
  }
}

// The number in CELL (NaN for an empty cell, a missing value); false when the
// cell holds anything else.
bool number_of(std::string_view cell, double& v) {
  if (cell.empty()) {
    // An empty cell is a missing value, kept as NaN.
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  // The whole cell must be consumed, so "3x" is refused.
  return ec == std::errc() && end == cell.data() + cell.size();
}

// Takes the variables of the header's cells into TABLE; false with the reason.
bool read_header(const std::vector<std::string_view>& cells, SummaryTable& table,
                 std::string& why) {
  // cells_of always yields at least one cell, so front() is always there.
  if (cells.front() != "time") {
    why = "the first column is '" + std::string(cells.front()) + "', expected 'time'";
    return false;
  }
  // The count must be 1 + 4k with k at least 1: 5, 9, 13 and so on; 7 columns report "there are
  // 6".
  if (cells.size() < 5 || (cells.size() - 1) % 4 != 0) {
    why =
        "after 'time' the columns come in groups of four, NAME_mean, NAME_p05, NAME_p50 "
        "and NAME_p95; there are " +
        std::to_string(cells.size() - 1);
    return false;
  }
  for (std::size_t c = 1; c < cells.size(); c += 4) {
    const std::string_view first = cells[c];
    // A lone "_mean" leaves no name, so it counts as unnamed and is refused with "expected
    // NAME_mean".
    const bool named = first.size() > kStats[0].size() && first.ends_with(kStats[0]);
    // "x_mean" gives "x", and columns c to c+3 must then read x_mean, x_p05, x_p50, x_p95; column
    // numbers in messages count from 1.
    const std::string name(first.substr(0, named ? first.size() - kStats[0].size() : 0));
    for (std::size_t k = 0; k < kStats.size(); ++k) {
      const std::string expected = name + std::string(kStats[k]);
      if (!named || cells[c + k] != expected) {
        why = "column " + std::to_string(c + k + 1) + " is '" + std::string(cells[c + k]) +
              "', expected " + (named ? "'" + expected + "'" : "NAME_mean");
        return false;
      }
    }
    for (const SummaryVariable& v : table.variables)
      if (v.name == name) {
        why = "the variable '" + name + "' has two groups of columns";
        return false;
      }
    table.variables.push_back({name, {}, {}, {}, {}});
  }
  return true;
}

// Appends the row in CELLS to TABLE; false with the reason.
bool read_row(const std::vector<std::string_view>& cells,
              const std::vector<std::string_view>& header, SummaryTable& table, std::string& why) {
  if (cells.size() != header.size()) {
    why = std::to_string(cells.size()) + " cells, the header has " + std::to_string(header.size());
    return false;
  }
  std::vector<double> values(cells.size());
  for (std::size_t c = 0; c < cells.size(); ++c)
    if (!number_of(cells[c], values[c])) {
      why = "'" + std::string(cells[c]) + "' in column " + std::string(header[c]) +
            " is not a number";
      return false;
    }
  // An empty time cell parses as NaN and is refused here.
  if (!std::isfinite(values[0])) {
    why = "the time is missing";
    return false;
  }
  // The time must strictly rise: times 0, 0.5, 0.5 refuse the third row.
  if (!table.time.empty() && !(values[0] > table.time.back())) {
    why = "the time " + std::string(cells[0]) + " does not come after the one before";
    return false;
  }
  table.time.push_back(values[0]);
  for (std::size_t v = 0; v < table.variables.size(); ++v) {
    SummaryVariable& var = table.variables[v];
    // Variable v, statistic k sits in column 1+4v+k; variable 1's p50 is column 7.
    const std::array<std::vector<double>*, 4> columns = {&var.mean, &var.p05, &var.p50, &var.p95};
    for (std::size_t k = 0; k < columns.size(); ++k) columns[k]->push_back(values[1 + 4 * v + k]);
  }
  return true;
}

}  // namespace

bool read_summary_table(std::string_view text, SummaryTable& table, SummaryProblem& problem) {
  // The table starts empty, so nothing of its old contents survives either a success or a failure.
  table = SummaryTable{};
  // A spreadsheet may begin its export with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> header;
  std::size_t line_no = 0;
  std::string why;
  // A last line without '\n' is still read; from then passes the end and the loop stops.
  for (std::size_t from = 0; from < text.size();) {
    auto end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++line_no;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trimmed(line).empty()) continue;
    const std::vector<std::string_view> cells = cells_of(line);
    const bool ok =
        header.empty() ? read_header(cells, table, why) : read_row(cells, header, table, why);
    if (!ok) {
      problem = {line_no, why};
      table = SummaryTable{};
      return false;
    }
    // The header is kept only after read_header accepted it; its views point into TEXT and give
    // read_row the column count and names.
    if (header.empty()) header = cells;
  }
  if (table.time.empty()) {
    problem = {line_no + 1,
               header.empty() ? "no header, the file is empty" : "no rows below the header"};
    table = SummaryTable{};
    return false;
  }
  return true;
}

bool is_table_path(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".csv";
}

}  // namespace zv
