#include "ui/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::ui {
namespace {

TEST(WindowTitle, ModelFileInLowerCaseCutAtTheFirstNul) {
  struct Case {
    std::string name;
    std::string title;
  };
  const Case cases[] = {
      {"C:\\MODELS\\PREDATOR.MOD", "Zorvek 1.6 - [c:\\models\\predator.mod]"},
      {"MODEL.MOD", "Zorvek 1.6 - [model.mod]"},
      {"", "Zorvek 1.6 - []"},
      {std::string("A.MOD\0JUNK", 10), "Zorvek 1.6 - [a.mod]"},
      {"\xc4NDERUNG.MOD", "Zorvek 1.6 - [\xe4nderung.mod]"},  // Windows-1252 capitals too
  };
  for (const Case& c : cases) EXPECT_EQ(window_title("Zorvek 1.6", c.name), c.title);
}

TEST(WindowTitle, AnsiLowerKeepsWhatHasNoSmallForm) {
  EXPECT_EQ(ansi_lower('\xd7'), '\xd7');  // multiplication sign
  EXPECT_EQ(ansi_lower('\xdf'), '\xdf');  // sharp s
  EXPECT_EQ(ansi_lower('\x8a'), '\x9a');  // S with caron
  EXPECT_EQ(ansi_lower('\x9f'), '\xff');  // Y with diaeresis
  EXPECT_EQ(ansi_lower('1'), '1');
  EXPECT_EQ(ansi_lower('\xfc'), '\xfc');
}

}  // namespace
}  // namespace zv::ui
