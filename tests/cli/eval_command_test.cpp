/*
 * Tests the eval subcommand by calling run_cli in-process with string streams. A value gives
 * status 0 with its text on standard output. A math or compile error gives status 1, with a code
 * on standard output and a message on standard error. Bad arguments give status 2 with nothing on
 * standard output. The last test runs the built program through a shell.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cli/commands.h"

namespace zv::cli {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Captures both streams as strings so each test can compare the exact text.
Outcome run(const Args& args) {
  std::ostringstream out, err;
  const int status = run_cli(args, out, err);
  return {status, out.str(), err.str()};
}

struct ValueCase {
  Args args;
  const char* printed;
};

TEST(EvalCommand, PrintsTheShortestTextOfTheValue) {
  // Each case pairs the arguments as typed with the exact standard-output text, newline included.
  const ValueCase cases[] = {
      {{"eval", "a*x-b", "a=2", "x=3", "b=1"}, "5\n"},
      {{"eval", "1/3"}, "0.3333333333333333\n"},
      {{"eval", "0.1+0.2"}, "0.30000000000000004\n"},
      {{"eval", "-x", "x=2.5"}, "-2.5\n"},
      {{"eval", "sysPI"}, "3.14159265358979\n"},
      {{"eval", "rnd(2.5)+trnc(-2.7)"}, "0\n"},
      {{"eval", "q+1"}, "1\n"},                       // names not given are 0
      {{"eval", "x+1", "y=5", "x=1", "x=2"}, "3\n"},  // unused names pass, the last one counts
      {{"eval", "dtime+acttime*sysSTEP"}, "0\n"},
      {{"eval", "dtime+acttime*sysSTEP", "dtime=1", "acttime=2", "sysSTEP=3"}, "7\n"},
      {{"eval", "x", "x=1e-300"}, "1e-300\n"},
  };
  for (const ValueCase& c : cases) {
    const Outcome r = run(c.args);
    // Streaming args[1], the formula, into each failure message names the case that failed.
    EXPECT_EQ(r.status, 0) << c.args[1];
    EXPECT_EQ(r.out, c.printed) << c.args[1];
    EXPECT_EQ(r.err, "") << c.args[1];
  }
}

TEST(EvalCommand, EvaluationErrorGivesCodeAndMessage) {
  // For math errors only the code goes to standard output; the numbered message goes to standard
  // error.
  const struct {
    Args args;
    const char* out;
    const char* err;
  } cases[] = {
      {{"eval", "1/x"}, "error 60\n", "Math Error 60 : Division by Zero\n"},
      {{"eval", "sqrt(x)", "x=-4"}, "error 61\n", "Math Error 61 : Negative sqrt-operation\n"},
      {{"eval", "x*y", "x=1e200", "y=1e200"}, "error 64\n", "Math Error 64 : numerical overflow\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.out, c.out) << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
}

TEST(EvalCommand, CompileErrorIsReportedAsByFormula) {
  const Outcome r = run({"eval", "2^x"});
  EXPECT_EQ(r.status, 1);
  // Compile errors add the position to the code, here 3 for the end of "2^x".
  EXPECT_EQ(r.out, "error 47 at 3\n");
  EXPECT_EQ(r.err,
            "Lexical-Scan Error 47 : invalid end of equation at position 3 within the "
            "expression\n");
}

TEST(EvalCommand, UsageErrors) {
  const Args cases[] = {
      {"eval"},
      {"eval", "x", "x"},
      {"eval", "x", "=1"},
      {"eval", "x", "x=abc"},
      {"eval", "x", "x=1E301"},
      {"eval", std::string(256, 'x')},
  };
  for (const Args& args : cases) {
    const Outcome r = run(args);
    // Only cases with a binding have args[2], so the first and last cases get an empty label.
    EXPECT_EQ(r.status, 2) << (args.size() > 2 ? args[2] : "");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

TEST(EvalCommand, RunsAsSubcommandOfTheProgram) {
  // Standard error is discarded so the buffer holds only standard output. Quoting stops the shell
  // from reading the parentheses and asterisk.
  const std::string cmd = std::string(ZV_BINARY) + " eval 'k*(1-x)' k=4 x=0.25 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[64] = {};
  // Reads at most 63 bytes, so the last byte stays zero; n is the length actually read.
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  // pclose returns the wait status, decoded below with WIFEXITED and WEXITSTATUS.
  const int status = pclose(p);
  EXPECT_EQ(std::string(buf, n), "3\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zv::cli
