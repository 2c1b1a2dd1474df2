#include "commands/name_warnings.h"

#include <gtest/gtest.h>

#include <string>

#include "model/model_builder.h"

namespace zv {
namespace {

TEST(UnreadableNames, TheCompilerDecidesWhichResultNamesAFormulaReads) {
  const struct {
    const char* name;
    const char* why;  // empty: a formula reads it
  } cases[] = {
      {"x", ""},
      {"prey2", ""},
      {"exp", ""},  // a newer function word is a function only where "(" follows
      {"sin", "a formula does not read it as a name"},  // an old one always is
      {"Dtime", ""},  // system constants are matched with their letter case
      {"S'", "a formula does not read it as a name"},
      {"a!b", "a formula does not read it as a name"},
      {"cost$", "a formula does not read it as a name"},
      {"p%", "a formula does not read it as a name"},
      {"x~", "a formula does not read it as a name"},
      {"dtime", "a formula reads the system constant of that name"},
      {"acttime", "a formula reads the system constant of that name"},
      {"sysPI", "a formula reads the system constant of that name"},
  };
  for (const auto& c : cases) {
    // Each is a result name the model builder takes: the warning is about names
    // a model can really hold.
    EXPECT_EQ(ISLEGALNAME(c.name), ERROK) << c.name;
    EXPECT_EQ(unreadable_name_reason(c.name), c.why) << c.name;
  }
}

}  // namespace
}  // namespace zv
