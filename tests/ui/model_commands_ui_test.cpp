// The Model menu driven as a user drives it: dialogs scripted, real files in a
// temporary folder, menu states, title and messages read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "ui/command_ids.h"
#include "ui/model_dialog.h"
#include "ui/start_values_dialog.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;
using platform::headless::HeadlessDialog;

class ModelCommandsTest : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    start_frame();
  }

  // The user types these equations into the model dialog and presses End.
  void script_model(std::vector<std::string> eqs, std::string name = "") {
    hp.on_dialog("NEW MODEL", [eqs, name](HeadlessDialog& d) {
      if (!name.empty()) d.type(NM_NAME, name);
      for (std::size_t i = 0; i < eqs.size(); ++i) {
        d.type(NM_EQUATION, eqs[i]);
        if (i + 1 < eqs.size()) d.click(NM_NEXT);
      }
      d.click(NM_END);
    });
  }
  // The user types one value per variable into the start-values dialog, then End.
  void script_values(std::vector<std::string> values) {
    hp.on_dialog("START VALUES", [values](HeadlessDialog& d) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].empty()) d.type(SV_VALUE, values[i]);
        if (i + 1 < values.size()) d.click(SV_NEXT);
      }
      d.click(SV_END);
    });
  }
  // Defines the decay model x. = -k*x, f = 2*x with x 3 and k 0.5.
  void define_decay() {
    script_model({"x. = -k*x", "f = 2*x"}, "decay");
    script_values({"3", "", "0.5"});
    ASSERT_TRUE(hp.choose_menu(MO_NEW));
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& b : hp.message_boxes()) out.push_back(b.text);
    return out;
  }
  double start_of(std::string_view name) const {
    for (int i = 0; i < zv.ACTMOD.NOFVAR; ++i)
      if (zv.ACTMOD.VDESCR[i].NAME.view() == name) return zv.ACTMOD.VDESCR[i].VSTART.DIG;
    ADD_FAILURE() << "no variable " << name;
    return -1;
  }
};

TEST_F(ModelCommandsTest, NewModelTypedByTheUserBecomesActiveWithItsMenus) {
  EXPECT_FALSE(hp.item_enabled(MO_CHANGE));
  define_decay();
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(hp.pending_dialog_scripts(), 0u);
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  EXPECT_EQ(start_of("x"), 3.0);
  EXPECT_EQ(start_of("k"), 0.5);
  EXPECT_EQ(start_of("f"), 6.0);  // computed from x
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.GMOD, &zv.ACTMOD);
  EXPECT_FALSE(zv.GMODAL);
  for (int id : {MO_CHANGE, MO_SAVE, MO_SAVEAS, MO_WRITE, CO_MOD, IF_COND, SI_GO})
    EXPECT_TRUE(hp.item_enabled(id)) << id;
  EXPECT_FALSE(hp.item_enabled(IF_VAL));
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [model.mod]");
}

TEST_F(ModelCommandsTest, NewThenCancelKeepsTheOldModelButNamesItModelMod) {
  define_decay();
  zv.MODELNAME = "/tmp/decay.mod";
  zv.PCOND = PUNDEFINED;
  zv.LDESCR.ON = true;  // the old model's loop survives a cancelled New
  zv.LDESCR.REF = 2;
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(NM_NAME), "nomod");
    d.type(NM_EQUATION, "y. = 1");
    d.click(NM_CANCEL);
  });
  hp.choose_menu(MO_NEW);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  EXPECT_EQ(zv.ACTMOD.DGLTAB[0].str(), "x. = -k*x");
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  EXPECT_TRUE(zv.LDESCR.ON);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(hp.dialogs().size(), 3u);  // no start-values dialog after Cancel
}

TEST_F(ModelCommandsTest, NewAsksToSaveAModifiedModelAndCancelEndsTheCommand) {
  define_decay();
  hp.answer_box(MessageAnswer::CANCEL);
  hp.choose_menu(MO_NEW);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text, "Save actual model MODEL.MOD");
  EXPECT_EQ(hp.dialogs().size(), 2u);
}

TEST_F(ModelCommandsTest, ChangeKeepsStartValuesOfVariablesThatKeepTheirNames) {
  define_decay();
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Change Model");
    EXPECT_EQ(d.text(NM_EQUATION), "x. = -k*x");
    d.click(NM_NEXT);
    d.type(NM_EQUATION, "g = x + m");
    d.click(NM_END);
  });
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(SV_VALUE), "3.0");  // x carried over
    d.click(SV_NEXT);
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NAME), "k");
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NAME), "m");
    d.type(SV_VALUE, "10");
    d.click(SV_END);
  });
  zv.PCOND = PUNDEFINED;
  hp.choose_menu(MO_CHANGE);
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(zv.ACTMOD.DGLTAB[1].str(), "g = x + m");
  EXPECT_EQ(start_of("x"), 3.0);
  EXPECT_EQ(start_of("k"), 0.5);
  EXPECT_EQ(start_of("g"), 13.0);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
}

TEST_F(ModelCommandsTest, StartValuesThatDoNotComputeReopenTheModelDialogAtTheEquation) {
  // a and b define each other: their start values cannot be computed.
  script_model({"y. = a", "a = b + 1", "b = 2*a"});
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) { d.click(SV_END); });
  int reopened_at = -1;
  std::string caption;
  hp.on_dialog("NEW MODEL", [&](HeadlessDialog& d) {
    reopened_at = std::stoi(d.text(NM_NUMBER));
    caption = d.caption();
    d.click(NM_CANCEL);
  });
  hp.choose_menu(MO_NEW);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("106 : "), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find(", bei ["), std::string::npos) << messages()[0];
  EXPECT_TRUE(reopened_at == 1 || reopened_at == 2) << reopened_at;
  EXPECT_EQ(caption, "Change Model");
  EXPECT_FALSE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_FALSE(hp.item_enabled(MO_CHANGE));
}

TEST_F(ModelCommandsTest, DoubleClickedStartValueIsEditedOnACopyAndMarksTheModelModified) {
  define_decay();
  zv.PCOND = PUNDEFINED;
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(SV_NAME), "k");
    d.type(SV_VALUE, "0.25");
    d.click(SV_END);
  });
  frame.ui().DISPATCHMODE = ISSTARTWIN;
  zv.MAGICIDX = 2;
  hp.send_message(hp.frame_window(), frame.ui().WM_INFORMPOP, 0, 0);
  EXPECT_EQ(start_of("k"), 0.25);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.MAGICIDX, 0);
}

}  // namespace
}  // namespace zv::ui
