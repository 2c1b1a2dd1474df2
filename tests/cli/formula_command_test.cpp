#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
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

Outcome run(const Args& args) {
  std::ostringstream out, err;
  const int status = run_cli(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(FormulaCommand, PrintsThePostfixText) {
  const Outcome r = run({"formula", "-sin(x)*y+max(a,2)"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "x sin y * _ a 2 max +\n");
  EXPECT_EQ(r.err, "");
}

// A formula that cannot be compiled: the code (and position, where the compiler
// gives one) on standard output, the message on standard error, exit 1.
TEST(FormulaCommand, CompileErrorGivesCodeAndMessage) {
  std::string too_long = "aaaaaaaaaaaa";
  for (char c = 'b'; c <= 's'; ++c) too_long += "+" + std::string(12, c);  // 19 names of 12
  const struct {
    std::string formula;
    const char* out;
    const char* err;
  } cases[] = {
      {"2^x", "error 47 at 3\n",
       "Lexical-Scan Error 47 : invalid end of equation at position 3 within the expression\n"},
      {"", "error 45 at 1\n",
       "Lexical-Scan Error 45 : invalid syntax at position 1 within the expression\n"},
      // The stack reader knows no position.
      {"a+X.", "error 52\n", "Lexical-Scan Error 52 : invalid variable name\n"},
      {"1E-5", "error 129\n", "Error 129 : invalid value [1E]\n"},
      {too_long, "error 91 at 234\n",
       "Command Stack Error 91 : [internal] Command Stack Overflow - the formula is too long: at "
       "most 79 elements (numbers, names, operators)  at position 234 within the expression\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run({"formula", c.formula});
    EXPECT_EQ(r.status, 1) << c.formula;
    EXPECT_EQ(r.out, c.out) << c.formula;
    EXPECT_EQ(r.err, c.err) << c.formula;
  }
}

TEST(FormulaCommand, TextIsReadAsSingleByteCharacters) {
  // Twelve "ä" are twelve characters: a name of the longest length, not 24 bytes.
  std::string name;
  for (int i = 0; i < 12; ++i) name += "\xC3\xA4";
  const Outcome ok = run({"formula", name + "*2"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, name + " 2 *\n");

  const Outcome bad = run({"formula", "1\xC3\xA4"});
  EXPECT_EQ(bad.out, "error 129\n");
  EXPECT_EQ(bad.err, "Error 129 : invalid value [1\xC3\xA4]\n");
}

TEST(FormulaCommand, UnsuitableArgumentsAreUsageErrors) {
  const Args cases[] = {
      {"formula"},
      {"formula", "a", "b"},
      {"formula", std::string(128, 'a') + "+" + std::string(127, 'b')},  // 256 characters
      {"formula", "a+\xE4"},          // a lone Latin-1 byte is no UTF-8
      {"formula", "a+\xE6\x97\xA5"},  // no Windows-1252 character
  };
  for (const Args& args : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

// Exit status of the real program run with a shell command line.
int exit_status(const std::string& arguments) {
  const std::string command = std::string(ZV_BINARY) + " " + arguments + " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(FormulaCommand, ProgramExitStatus) {
  const struct {
    const char* arguments;
    int status;
  } cases[] = {
      {"formula 'a+b*c'", 0}, {"formula '2^x'", 1}, {"formula 'X.'", 1},
      {"formula", 2},         {"formula a b", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(exit_status(c.arguments), c.status) << c.arguments;
}

}  // namespace
}  // namespace zv::cli
