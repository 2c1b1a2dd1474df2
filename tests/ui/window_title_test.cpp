#include "ui/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::ui {
namespace {

TEST(WindowTitle, ModelFileAsNamedCutAtTheFirstNul) {
  struct Case {
    std::string name;
    std::string title;
  };
  const Case cases[] = {
      {"/home/ann/models/PredatorPrey.MOD", "Zorvek 1.6 - [/home/ann/models/PredatorPrey.MOD]"},
      {"MODEL.MOD", "Zorvek 1.6 - [MODEL.MOD]"},
      {"", "Zorvek 1.6 - []"},
      {std::string("A.MOD\0JUNK", 10), "Zorvek 1.6 - [A.MOD]"},
      {"\xc4NDERUNG.MOD", "Zorvek 1.6 - [\xc4NDERUNG.MOD]"},
  };
  for (const Case& c : cases) EXPECT_EQ(window_title("Zorvek 1.6", c.name), c.title);
}

}  // namespace
}  // namespace zv::ui
