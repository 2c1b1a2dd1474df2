// Reading back the table zorvek sweep --summary writes, and what is refused.
#include "commands/summary_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zv {
namespace {

TEST(SummaryTable, ReadsEveryVariableAndItsFourStatistics) {
  // The header is time followed, for each variable, by NAME_mean, NAME_p05, NAME_p50 and NAME_p95
  // in that order; a time may be written in exponent form, so 1e1 reads as 10.
  const std::string text =
      "time,N_mean,N_p05,N_p50,N_p95,rate_x_mean,rate_x_p05,rate_x_p50,rate_x_p95\n"
      "0,10,9,10,11,1,1,1,1\n"
      "0.5,12.5,11,12,14.25,,,,\n"
      "1e1,-3,-4,-3.5,-2,2,1.5,2,2.5\n";
  SummaryTable t;
  SummaryProblem p;
  // On success t is filled and true is returned; on failure p gets the line number and a message.
  ASSERT_TRUE(read_summary_table(text, t, p)) << p.line << ": " << p.message;
  EXPECT_EQ(t.time, (std::vector<double>{0, 0.5, 10}));
  ASSERT_EQ(t.variables.size(), 2u);
  const SummaryVariable& n = t.variables[0];
  EXPECT_EQ(n.name, "N");
  EXPECT_EQ(n.mean, (std::vector<double>{10, 12.5, -3}));
  EXPECT_EQ(n.p05, (std::vector<double>{9, 11, -4}));
  EXPECT_EQ(n.p50, (std::vector<double>{10, 12, -3.5}));
  EXPECT_EQ(n.p95, (std::vector<double>{11, 14.25, -2}));
  // A name may hold underscores itself; empty cells are missing values.
  const SummaryVariable& r = t.variables[1];
  EXPECT_EQ(r.name, "rate_x");
  // Empty cells read as NaN, so they are checked with isnan, since NaN never compares equal.
  EXPECT_TRUE(std::isnan(r.mean[1]) && std::isnan(r.p05[1]) && std::isnan(r.p95[1]));
  EXPECT_EQ(r.p95[2], 2.5);
}

TEST(SummaryTable, SpreadsheetLineEndsBlanksAndByteOrderMarkAreTaken) {
  const std::string text =
      "\xEF\xBB\xBFtime, x_mean ,x_p05,x_p50,x_p95\r\n\r\n0, 1,0 ,1,2\r\n1,2,1,2,3\r\n\r\n";
  // The text starts with a byte order mark, ends its lines with CR LF, and has blank lines and
  // spaces around cells; all of these are accepted and give two rows.
  SummaryTable t;
  SummaryProblem p;
  ASSERT_TRUE(read_summary_table(text, t, p)) << p.line << ": " << p.message;
  EXPECT_EQ(t.time, (std::vector<double>{0, 1}));
  EXPECT_EQ(t.variables.at(0).p05, (std::vector<double>{0, 1}));
}

TEST(SummaryTable, RefusesWhatIsNotASummaryNamingTheLine) {
  const std::string kHeader = "time,x_mean,x_p05,x_p50,x_p95\n";
  struct Case {
    std::string text;
    std::size_t line;
    const char* message;
  };
  const Case kCases[] = {
      {"", 1, "empty"},
      {"\n\n", 3, "empty"},
      {kHeader, 2, "no rows"},
      {"t,x_mean,x_p05,x_p50,x_p95\n0,1,1,1,1\n", 1, "expected 'time'"},
      // The full table of a sweep, not its summary.
      {"run,time,x,error\n1,0,1,0\n", 1, "expected 'time'"},
      {"time,x_mean,x_p05,x_p50\n0,1,1,1\n", 1, "groups of four"},
      {"time\n0\n", 1, "groups of four"},
      {"time,x_mean,x_p05,x_p95,x_p50\n0,1,1,1,1\n", 1, "column 4 is 'x_p95', expected 'x_p50'"},
      {"time,x_mean,y_p05,y_p50,y_p95\n0,1,1,1,1\n", 1, "expected 'x_p05'"},
      {"time,a,b,c,d\n0,1,1,1,1\n", 1, "column 2 is 'a', expected NAME_mean"},
      {"time,_mean,_p05,_p50,_p95\n0,1,1,1,1\n", 1, "expected NAME_mean"},
      {"time,x_mean,x_p05,x_p50,x_p95,x_mean,x_p05,x_p50,x_p95\n", 1, "two groups"},
      {kHeader + "0,1,1,1,1\n1,1,1,abc,1\n", 3, "'abc' in column x_p50 is not a number"},
      {kHeader + "0,1,1,1,1\n1,1,1,2x,1\n", 3, "'2x'"},
      {kHeader + "0,1,1,1\n", 2, "4 cells, the header has 5"},
      {kHeader + "0,1,1,1,1,1\n", 2, "6 cells"},
      {kHeader + ",1,1,1,1\n", 2, "time is missing"},
      {kHeader + "0,1,1,1,1\n2,1,1,1,1\n2,1,1,1,1\n", 4, "does not come after"},
      {kHeader + "0,1,1,1,1\n\n-1,1,1,1,1\n", 4, "does not come after"},
  };
  for (const Case& c : kCases) {
    SummaryTable t;
    SummaryProblem p;
    EXPECT_FALSE(read_summary_table(c.text, t, p)) << c.text;
    EXPECT_EQ(p.line, c.line) << c.text;
    EXPECT_NE(p.message.find(c.message), std::string::npos) << c.text << " -> " << p.message;
    // A refused table leaves t fully empty, so a caller never sees part of a table.
    EXPECT_TRUE(t.time.empty() && t.variables.empty()) << c.text;
  }
}

// Only the last extension counts and its letter case is ignored; a bare csv with no dot is not a
// table path.
TEST(SummaryTable, TablePathIsACsvExtensionInAnyCase) {
  EXPECT_TRUE(is_table_path("s.csv"));
  EXPECT_TRUE(is_table_path("/tmp/run.d/S.CSV"));
  EXPECT_TRUE(is_table_path("a.CsV"));
  EXPECT_FALSE(is_table_path("model.MOD"));
  EXPECT_FALSE(is_table_path("csv"));
  EXPECT_FALSE(is_table_path("a.csv.MOD"));
}

}  // namespace
}  // namespace zv
