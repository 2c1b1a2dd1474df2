// A sweep summary read back from the table zorvek sweep --summary writes: the
// recorded times and, per variable, its mean and its 5, 50 and 95 per cent points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct SummaryVariable {
  std::string name;
  std::vector<double> mean, p05, p50, p95;  // one per time; NaN where the cell is empty
};

struct SummaryTable {
  std::vector<double> time;  // increasing
  std::vector<SummaryVariable> variables;
};

// Why a text is not a sweep summary: the line (from 1) and what is wrong there.
struct SummaryProblem {
  std::size_t line = 0;
  std::string message;
};

// Reads TEXT, a header "time,NAME_mean,NAME_p05,NAME_p50,NAME_p95,..." and one row
// of numbers per time; false with the problem when it is not such a table.
bool read_summary_table(std::string_view text, SummaryTable& table, SummaryProblem& problem);

// True when PATH names a table by its extension, .csv in any letter case.
bool is_table_path(std::string_view path);

}  // namespace zv
