// The Model menu driven as a user drives it: dialogs scripted, real files in a
// temporary folder, menu states, title and messages read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "ui/command_ids.h"
#include "ui/file_dialog.h"
#include "ui/model_dialog.h"
#include "ui/start_values_dialog.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;
using platform::headless::HeadlessDialog;

// Fixture for the Model menu. Dialog scripts and answers to message boxes are registered first,
// and the menu command that opens the dialogs runs afterwards, so every test sets up its
// `on_dialog` and `answer_box` calls before the matching `choose_menu`.
class ModelCommandsTest : public testing::FrameTest {
 protected:
  // Runs the base setup first and then starts the frame, so each test begins with the frame window
  // and its menus built. `ModelFilesTest` changes folder before calling this, so its frame starts
  // inside the temporary folder.
  void SetUp() override {
    FrameTest::SetUp();
    start_frame();
  }

  // The user types these equations into the model dialog and presses End.
  void script_model(std::vector<std::string> eqs, std::string name = "") {
    // Takes the equations and name by value. The lambda runs later, inside `choose_menu`, after
    // this helper has returned, so references to the parameters would dangle.
    hp.on_dialog("NEW MODEL", [eqs, name](HeadlessDialog& d) {
      // An empty name types nothing, so the name field keeps what the dialog put there, such as
      // "nomod" in the Cancel test.
      if (!name.empty()) d.type(NM_NAME, name);
      // Next is clicked only between equations, never after the last one, so End confirms the last
      // one typed. For {"x. = -k*x", "f = 2*x"} the script is: type, Next, type, End.
      for (std::size_t i = 0; i < eqs.size(); ++i) {
        d.type(NM_EQUATION, eqs[i]);
        if (i + 1 < eqs.size()) d.click(NM_NEXT);
      }
      d.click(NM_END);
    });
  }
  // The user types one value per variable into the start-values dialog, then End.
  void script_values(std::vector<std::string> values) {
    // Captured by value for the same reason as in `script_model`: the script runs during the later
    // menu command.
    hp.on_dialog("START VALUES", [values](HeadlessDialog& d) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        // An empty entry types nothing and keeps the value the dialog offers. In `define_decay`
        // this leaves f to be computed from x.
        if (!values[i].empty()) d.type(SV_VALUE, values[i]);
        if (i + 1 < values.size()) d.click(SV_NEXT);
      }
      d.click(SV_END);
    });
  }
  // Defines the decay model x. = -k*x, f = 2*x with x 3 and k 0.5.
  void define_decay() {
    // The start-values dialog asks in the order x, f, k. So "3" goes to x, f is left blank and
    // computes to 2*3 = 6, and "0.5" goes to k.
    script_model({"x. = -k*x", "f = 2*x"}, "decay");
    script_values({"3", "", "0.5"});
    // An ASSERT inside a void helper returns only from the helper. A failing New marks the test
    // failed, but the calling test goes on.
    ASSERT_TRUE(hp.choose_menu(MO_NEW));
  }
  // Texts of every message box shown since the frame started, oldest first.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& b : hp.message_boxes()) out.push_back(b.text);
    return out;
  }
  // Searches only the first NOFVAR variable descriptors. A missing name records a nonfatal failure
  // and returns -1, so the test keeps running and reports the later mismatch as well.
  double start_of(std::string_view name) const {
    for (int i = 0; i < zv.ACTMOD.NOFVAR; ++i)
      if (zv.ACTMOD.VDESCR[i].NAME.view() == name) return zv.ACTMOD.VDESCR[i].VSTART.DIG;
    ADD_FAILURE() << "no variable " << name;
    return -1;
  }
};

TEST_F(ModelCommandsTest, NewModelTypedByTheUserBecomesActiveWithItsMenus) {
  // With no model defined, Change is still disabled.
  EXPECT_FALSE(hp.item_enabled(MO_CHANGE));
  define_decay();
  // The streamed `messages()[0]` is evaluated only when the expectation fails, so it is read only
  // when the list is not empty.
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  // A model that was typed in counts as modified until it is saved, and it carries the unsaved
  // name MODEL.MOD.
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  EXPECT_EQ(start_of("x"), 3.0);
  EXPECT_EQ(start_of("k"), 0.5);
  EXPECT_EQ(start_of("f"), 6.0);  // computed from x
  // Each command in these tests is expected to leave DPTR null when it returns.
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.GMOD, &zv.ACTMOD);
  EXPECT_FALSE(zv.GMODAL);
  for (int id : {MO_CHANGE, MO_SAVE, MO_SAVEAS, MO_WRITE, CO_MOD, IF_COND, SI_GO})
    EXPECT_TRUE(hp.item_enabled(id)) << id;
  EXPECT_FALSE(hp.item_enabled(IF_VAL));
  // The title shows the model file name in brackets.
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [MODEL.MOD]");
}

TEST_F(ModelCommandsTest, NewThenCancelKeepsTheOldModelButNamesItModelMod) {
  define_decay();
  // A saved, named state is set directly, so the test can see that a cancelled New still renames
  // the model MODEL.MOD.
  zv.MODELNAME = "/tmp/decay.mod";
  zv.PCOND = PUNDEFINED;
  zv.LDESCR.ON = true;  // the old model's loop survives a cancelled New
  zv.LDESCR.REF = 2;
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(NM_NAME), "nomod");
    d.type(NM_EQUATION, "y. = 1");
    d.click(NM_CANCEL);
  });
  // The return value of `choose_menu` is not checked here; only the state afterwards is.
  hp.choose_menu(MO_NEW);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  EXPECT_EQ(zv.ACTMOD.DGLTAB[0].str(), "x. = -k*x");
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  EXPECT_TRUE(zv.LDESCR.ON);
  EXPECT_EQ(zv.DPTR, nullptr);
  // Three dialogs in all: the two from `define_decay` and this NEW MODEL. Cancel opens no
  // start-values dialog.
  EXPECT_EQ(hp.dialogs().size(), 3u);  // no start-values dialog after Cancel
}

TEST_F(ModelCommandsTest, EscapeInTheStartValuesOfANewModelKeepsTheOldModel) {
  define_decay();
  // Clearing the modified state avoids the save question, so the discard question is the only
  // message box.
  zv.PCOND = PUNDEFINED;
  zv.LDESCR.ON = true;
  zv.LDESCR.REF = 2;
  script_model({"y. = a", "z = 2*y"});
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    d.type(SV_VALUE, "7");
    d.click(SV_NEXT);  // y is stored, a is left to type
    d.press_escape();
  });
  // YES answers the discard question raised by Escape.
  hp.answer_box(MessageAnswer::YES);
  hp.choose_menu(MO_NEW);
  // The old model comes back whole: equations, start values, loop settings and its unmodified
  // state.
  EXPECT_EQ(messages(), std::vector<std::string>{"Discard the equations just typed?"});
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  EXPECT_EQ(zv.ACTMOD.DGLTAB[0].str(), "x. = -k*x");
  EXPECT_EQ(start_of("x"), 3.0);
  EXPECT_EQ(start_of("k"), 0.5);
  EXPECT_TRUE(zv.LDESCR.ON);
  EXPECT_EQ(zv.LDESCR.REF, 2);
  EXPECT_EQ(zv.PCOND, PUNDEFINED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.GMOD, &zv.ACTMOD);
}

TEST_F(ModelCommandsTest, EscapeInTheStartValuesOfTheFirstModelLeavesNoModel) {
  // With no earlier model to restore, Escape followed by YES leaves nothing defined, and the
  // model-dependent menu items stay disabled.
  script_model({"y. = a"});
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) { d.press_escape(); });
  hp.answer_box(MessageAnswer::YES);
  hp.choose_menu(MO_NEW);
  EXPECT_FALSE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_FALSE(hp.item_enabled(MO_CHANGE));
  EXPECT_FALSE(hp.item_enabled(SI_GO));
}

TEST_F(ModelCommandsTest, EscapeInTheStartValuesOfANewModelAsksAndNoGoesBackToTheValues) {
  script_model({"y. = a", "z = 2*y"});
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) { d.press_escape(); });
  // NO reopens the start-values dialog. The `script_values` registered next is the script that
  // this reopened dialog runs.
  hp.answer_box(MessageAnswer::NO);
  // Dialog order is y, z, a. So y = 7, z is left blank and computes to 2*y, and a = 0.5.
  script_values({"7", "", "0.5"});
  ASSERT_TRUE(hp.choose_menu(MO_NEW));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text, "Discard the equations just typed?");
  // The discard question offers only Yes and No.
  EXPECT_EQ(hp.message_boxes()[0].buttons, platform::MessageButtons::YES_NO);
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.ACTMOD.DGLTAB[0].str(), "y. = a");
  EXPECT_EQ(start_of("y"), 7.0);
  EXPECT_EQ(start_of("a"), 0.5);
}

TEST_F(ModelCommandsTest, EscapeInTheStartValuesOfAChangeKeepsWhatNextConfirmed) {
  define_decay();
  // End without edits keeps the equations as they are, so only the start values change.
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) { d.click(NM_END); });
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    d.type(SV_VALUE, "4");
    d.click(SV_NEXT);  // x := 4, confirmed
    // The second Next passes f without typing. k is third in the order x, f, k.
    d.click(SV_NEXT);
    d.type(SV_VALUE, "0.9");  // k, never confirmed
    d.press_escape();
  });
  hp.choose_menu(MO_CHANGE);
  // A Change that ends with Escape asks no discard question: what Next confirmed is kept, and only
  // the value typed after the last Next is dropped.
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(start_of("x"), 4.0);
  EXPECT_EQ(start_of("k"), 0.5);
  EXPECT_EQ(zv.DPTR, nullptr);
}

TEST_F(ModelCommandsTest, NewAsksToSaveAModifiedModelAndCancelEndsTheCommand) {
  define_decay();
  // CANCEL to the save question ends the whole New.
  hp.answer_box(MessageAnswer::CANCEL);
  hp.choose_menu(MO_NEW);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text, "Save actual model MODEL.MOD");
  // Only the two dialogs from `define_decay` appear, so no NEW MODEL dialog was opened.
  EXPECT_EQ(hp.dialogs().size(), 2u);
}

TEST_F(ModelCommandsTest, ChangeKeepsStartValuesOfVariablesThatKeepTheirNames) {
  define_decay();
  // Change reopens the model dialog on the first equation. One Next moves to the second, which the
  // typed text replaces.
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Change Model");
    EXPECT_EQ(d.text(NM_EQUATION), "x. = -k*x");
    d.click(NM_NEXT);
    d.type(NM_EQUATION, "g = x + m");
    d.click(NM_END);
  });
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    // Variables whose names survive the edit keep their start values. The order here is x, g, k,
    // m.
    EXPECT_EQ(d.text(SV_VALUE), "3.0");  // x carried over
    d.click(SV_NEXT);
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NAME), "k");
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NAME), "m");
    // m is the only new variable needing a value. g = x + m then computes to 3 + 10 = 13.
    d.type(SV_VALUE, "10");
    d.click(SV_END);
  });
  // Cleared so the test can see Change mark the model modified again.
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
  // End with no values typed, so start values must be computed from the cycle a = b + 1, b = 2*a.
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) { d.click(SV_END); });
  int reopened_at = -1;
  std::string caption;
  // The failing computation reopens the model dialog. Its number field reads from 0, so 1 is the
  // second equation.
  hp.on_dialog("NEW MODEL", [&](HeadlessDialog& d) {
    reopened_at = std::stoi(d.text(NM_NUMBER));
    caption = d.caption();
    d.click(NM_CANCEL);
  });
  hp.choose_menu(MO_NEW);
  ASSERT_EQ(messages().size(), 1u);
  // The message carries an error number and names the variable a in brackets.
  EXPECT_NE(messages()[0].find("106 : "), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find(", bei [a]"), std::string::npos) << messages()[0];
  EXPECT_EQ(reopened_at, 1);  // at "a = b + 1", the equation of the variable named
  EXPECT_EQ(caption, "Change Model");
  // Cancelling the reopened dialog leaves no model defined.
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
  // These two settings and the message sent below stand in for a double-click in the start-values
  // window. Index 2 opens the dialog at k, third in the order x, f, k.
  frame.ui().DISPATCHMODE = ISSTARTWIN;
  zv.MAGICIDX = 2;
  hp.send_message(hp.frame_window(), frame.ui().WM_INFORMPOP, 0, 0);
  // The edited value reaches the model, and the model is marked modified.
  EXPECT_EQ(start_of("k"), 0.25);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  EXPECT_EQ(zv.DPTR, nullptr);
  // The index is reset to 0 once the edit ends.
  EXPECT_EQ(zv.MAGICIDX, 0);
}

// The same, with a fresh temporary folder as the current folder for real files.
class ModelFilesTest : public ModelCommandsTest {
 protected:
  void SetUp() override {
    // Stores the current folder so TearDown can return to it.
    previous_ = fs::current_path();
    // The random suffix makes it unlikely that two runs at the same time share a folder.
    root_ = fs::temp_directory_path() / ("zv_modcmd_" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    // The process moves into the folder before the frame starts, so relative names typed into file
    // dialogs resolve there.
    fs::current_path(root_);
    ModelCommandsTest::SetUp();
  }
  void TearDown() override {
    // Leaves `root_` before deleting it, then runs the base teardown.
    fs::current_path(previous_);
    fs::remove_all(root_);
    ModelCommandsTest::TearDown();
  }
  // The user types `name` into the next file dialog and presses OK.
  void script_file(std::string name) {
    // The name is captured by value because the dialog opens after this helper returns.
    hp.on_dialog("FILEIO", [name](HeadlessDialog& d) {
      d.type(FD_NAME, name);
      d.click(platform::IDOK);
    });
  }
  // Absolute path under the temporary folder. MODELNAME and the recent items hold full paths, so
  // comparisons go through this helper.
  std::string at(const char* rel) const { return (root_ / rel).string(); }
  // Saves the active model under `name` with Save As.
  void save_as(const char* name) {
    script_file(name);
    ASSERT_TRUE(hp.choose_menu(MO_SAVEAS));
    // A name typed with an extension is kept exactly as given.
    ASSERT_EQ(zv.MODELNAME.str(), at(name));
  }
  void load(const char* name) {
    script_file(name);
    ASSERT_TRUE(hp.choose_menu(MO_LOAD));
  }

  fs::path previous_, root_;
};

TEST_F(ModelFilesTest, DefineSaveLoadChangeSaveRoundTripThroughARealFile) {
  define_decay();
  // Save of an unnamed model asks for a name.
  script_file("decay");
  ASSERT_TRUE(hp.choose_menu(MO_SAVE));
  EXPECT_EQ(hp.dialogs().back().caption, "Save Model");
  EXPECT_EQ(zv.MODELNAME.str(), at("decay.MOD"));
  EXPECT_TRUE(fs::exists(root_ / "decay.MOD"));
  // A successful save clears the modified state.
  EXPECT_EQ(zv.PCOND, PUNDEFINED);
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [" + at("decay.MOD") + "]");

  // Another model, unsaved; loading asks to save it, and No drops it.
  script_model({"y. = 1"});
  script_values({"0"});
  hp.choose_menu(MO_NEW);
  ASSERT_EQ(zv.ACTMOD.DGLTAB[0].str(), "y. = 1");
  // NO to the save question drops the unsaved `y. = 1` model without writing it.
  hp.answer_box(MessageAnswer::NO);
  hp.on_dialog("FILEIO", [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Load Model");
    // Only the saved file is listed in the load dialog.
    ASSERT_EQ(d.lines(FD_FILES), std::vector<std::string>{"decay.MOD"});
    d.double_click(FD_FILES, 0);
  });
  ASSERT_TRUE(hp.choose_menu(MO_LOAD));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "Save actual model MODEL.MOD");
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  EXPECT_EQ(zv.ACTMOD.DGLTAB[0].str(), "x. = -k*x");
  EXPECT_EQ(start_of("x"), 3.0);
  EXPECT_EQ(start_of("f"), 6.0);
  EXPECT_EQ(zv.PCOND, PUNDEFINED);
  EXPECT_EQ(zv.MODELNAME.str(), at("decay.MOD"));
  // GOLDMOD is the index of the newest recent entry, so one entry gives 0, an empty list gives -1,
  // and four entries give 3.
  EXPECT_EQ(zv.GOLDMOD, 0);
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("decay.MOD"));
  EXPECT_TRUE(hp.item_enabled(SI_GO));

  // Change k, save under the same name without a dialog, load again.
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) { d.click(NM_END); });
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    // Next passes x, the second Next passes f, and the value typed goes to k.
    d.click(SV_NEXT);
    d.click(SV_NEXT);
    d.type(SV_VALUE, "0.125");
    d.click(SV_END);
  });
  hp.choose_menu(MO_CHANGE);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  const std::size_t dialogs = hp.dialogs().size();
  hp.choose_menu(MO_SAVE);
  // A model that already has a file name saves with no file dialog.
  EXPECT_EQ(hp.dialogs().size(), dialogs);
  EXPECT_EQ(zv.PCOND, PUNDEFINED);
  load("decay.MOD");
  EXPECT_EQ(start_of("k"), 0.125);
  EXPECT_EQ(zv.GOLDMOD, 0);  // already listed: list unchanged
}

TEST_F(ModelFilesTest, UnreadableFileLeavesTheActiveModelAndNamesItModelMod) {
  define_decay();
  save_as("decay.mod");
  std::ofstream(root_ / "junk.mod") << "this is no model\r\n";
  load("junk.mod");
  ASSERT_EQ(messages().size(), 1u);
  // An unreadable file gets a stop icon. The active model stays, but it loses its file name.
  EXPECT_EQ(hp.message_boxes()[0].icon, platform::MessageIcon::STOP);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  // A failed load adds nothing to the recent list.
  EXPECT_EQ(zv.GOLDMOD, -1);
  EXPECT_EQ(zv.DPTR, nullptr);
}

TEST_F(ModelFilesTest, RecentListKeepsFourNewestAndItsItemsLoadWithoutMoving) {
  define_decay();
  // Five saves. Save As does not add to the recent list.
  for (const char* n : {"m1.mod", "m2.mod", "m3.mod", "m4.mod", "m5.mod"}) save_as(n);
  EXPECT_EQ(zv.GOLDMOD, -1);  // saving does not touch the list
  for (const char* n : {"m1.mod", "m2.mod", "m3.mod", "m4.mod", "m5.mod"}) load(n);
  // Five loads keep the four newest, newest first: m5 at OLD1, m2 at OLD4, and m1 dropped.
  ASSERT_EQ(zv.GOLDMOD, 3);
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("m5.mod"));
  EXPECT_EQ(hp.menu_item_text(MO_OLD4), at("m2.mod"));
  // Loading a file that is already listed leaves the order as it was.
  load("m3.mod");  // listed already: order unchanged
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("m5.mod"));
  EXPECT_EQ(zv.MODELNAME.str(), at("m3.mod"));

  const std::size_t dialogs = hp.dialogs().size();
  // A recent item loads its file directly, without opening a file dialog.
  ASSERT_TRUE(hp.choose_menu(MO_OLD4));
  EXPECT_EQ(hp.dialogs().size(), dialogs);  // no file dialog
  EXPECT_EQ(zv.MODELNAME.str(), at("m2.mod"));
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("m5.mod"));
  int separators = 0;
  // Items with id 0 count as separators.
  for (const auto& item : hp.menu_popups()[0].items) separators += item.id == 0;
  EXPECT_EQ(separators, 3);  // two of the menu itself and one before the recent files
}

TEST_F(ModelFilesTest, SaveFailureIsShownAndTheModelStaysModified) {
  define_decay();
  // The folder "gone" does not exist, so the save cannot create the file.
  zv.MODELNAME = at("gone/decay.mod");
  hp.choose_menu(MO_SAVE);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("118 : "), std::string::npos) << messages()[0];
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  // The failure is reported in a message box, and the error state is cleared afterwards.
  EXPECT_EQ(zv.GERROR, ERROK);
}

TEST_F(ModelFilesTest, InconsistentPolicyQuestionDecidesWhetherItIsSaved) {
  define_decay();
  save_as("decay.mod");
  // This flag makes Save ask the question about the inconsistent model.
  zv.GNOSIMUL = true;
  hp.answer_box(MessageAnswer::CANCEL);
  // The file is removed first, so whether it exists again shows whether Save wrote it.
  fs::remove(root_ / "decay.mod");
  hp.choose_menu(MO_SAVE);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text, "Save inconsistent model including politic-definition?\r");
  EXPECT_EQ(hp.message_boxes()[0].caption, "Save Model");
  EXPECT_FALSE(fs::exists(root_ / "decay.mod"));
  // NO still writes the file, and WITHPOLITICS is left false.
  hp.answer_box(MessageAnswer::NO);
  hp.choose_menu(MO_SAVE);
  EXPECT_TRUE(fs::exists(root_ / "decay.mod"));
  EXPECT_FALSE(zv.WITHPOLITICS);
}

TEST_F(ModelFilesTest, WriteProducesTheReportFile) {
  define_decay();
  hp.on_dialog("FILEIO", [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Write Model");
    // The dialog offers "*.DOC". A bare name gets ".DOC" added.
    EXPECT_EQ(d.text(FD_NAME), "*.DOC");
    d.type(FD_NAME, "report");
    d.click(platform::IDOK);
  });
  hp.choose_menu(MO_WRITE);
  ASSERT_TRUE(fs::exists(root_ / "report.DOC"));
  std::ifstream in(root_ / "report.DOC");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("x. = -k*x"), std::string::npos);
  EXPECT_TRUE(messages().empty());
}

// The text of a file, or "" when it cannot be read.
std::string file_text(const fs::path& p) {
  // Binary mode compares bytes exactly, with \r kept.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ModelFilesTest, BrowsingAFileDialogNeverMovesTheFileSaveWrites) {
  define_decay();
  fs::create_directories(root_ / "work");
  // Saved inside "work", then the process moves there to mimic a start from that folder.
  save_as("work/pp.MOD");
  fs::current_path(root_ / "work");
  // As from the command line, a bare name in the folder the program started in.
  frame.open_model("pp.MOD");
  EXPECT_EQ(zv.MODELNAME.str(), at("work/pp.MOD"));
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("work/pp.MOD"));
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [" + at("work/pp.MOD") + "]");
  // The user browses to the parent folder in a Load dialog and cancels it.
  hp.on_dialog("FILEIO", [](HeadlessDialog& d) {
    d.type(FD_NAME, "..");
    // OK on ".." changes the process's current folder to the parent, as the next assert shows,
    // even though the dialog is then cancelled.
    d.click(platform::IDOK);
    d.click(platform::IDCANCEL);
  });
  ASSERT_TRUE(hp.choose_menu(MO_LOAD));
  ASSERT_EQ(fs::current_path(), root_);
  hp.on_dialog("NEW MODEL", [](HeadlessDialog& d) { d.click(NM_END); });
  hp.on_dialog("START VALUES", [](HeadlessDialog& d) {
    d.type(SV_VALUE, "7");
    d.click(SV_END);
  });
  ASSERT_TRUE(hp.choose_menu(MO_CHANGE));
  ASSERT_EQ(zv.PCOND, PMODIFIED);
  // Save writes to the stored absolute path, so nothing appears under the new current folder.
  ASSERT_TRUE(hp.choose_menu(MO_SAVE));
  EXPECT_FALSE(fs::exists(root_ / "pp.MOD"));
  EXPECT_EQ(zv.PCOND, PUNDEFINED);
  // The recent item still opens that file from here.
  ASSERT_TRUE(hp.choose_menu(MO_OLD1));
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(zv.MODELNAME.str(), at("work/pp.MOD"));
  EXPECT_EQ(start_of("x"), 7.0);
}

TEST_F(ModelFilesTest, FailedLoadFromTheRecentListShowsTheModelAsUnnamed) {
  define_decay();
  save_as("decay.MOD");
  load("decay.MOD");
  ASSERT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [" + at("decay.MOD") + "]");
  // The listed file is overwritten with text that is not a model.
  std::ofstream(root_ / "decay.MOD", std::ios::binary) << "this is no model\r\n";
  ASSERT_TRUE(hp.choose_menu(MO_OLD1));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  // As with a load from the file dialog, the model stays but is shown unnamed.
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [MODEL.MOD]");
}

TEST_F(ModelFilesTest, SaveAsOntoAnotherExistingFileAsksAndNoGoesBackWithoutWriting) {
  define_decay();
  save_as("decay.MOD");
  std::ofstream(root_ / "other.MOD") << "keep me";
  // No: the dialog stays for another name; the user cancels it.
  hp.answer_box(MessageAnswer::NO);
  hp.on_dialog("FILEIO", [&](HeadlessDialog& d) {
    d.type(FD_NAME, "other");
    d.click(platform::IDOK);
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.text(FD_NAME), "other");
    d.click(platform::IDCANCEL);
  });
  hp.choose_menu(MO_SAVEAS);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].text, at("other.MOD") + " already exists. Replace it?");
  EXPECT_EQ(hp.message_boxes()[0].caption, "Save Model");
  EXPECT_EQ(hp.message_boxes()[0].buttons, platform::MessageButtons::YES_NO);
  // The existing file is untouched, and the model keeps its earlier name.
  EXPECT_EQ(file_text(root_ / "other.MOD"), "keep me");
  EXPECT_EQ(zv.MODELNAME.str(), at("decay.MOD"));
  // Yes replaces it.
  hp.answer_box(MessageAnswer::YES);
  // YES lets Save As write over the other file.
  save_as("other.MOD");
  EXPECT_NE(file_text(root_ / "other.MOD").find("x. = -k*x"), std::string::npos);
  // The model's own file is saved over without a question.
  save_as("other.MOD");
  EXPECT_EQ(hp.message_boxes().size(), 2u);
}

TEST_F(ModelFilesTest, ReportOntoAnExistingFileAsksFirstInGermanToo) {
  // Set before the model is defined, so the replace question appears in German.
  zv.LANGUAGE = GERMAN;
  define_decay();
  std::ofstream(root_ / "report.DOC") << "keep me";
  hp.answer_box(MessageAnswer::NO);
  hp.on_dialog("FILEIO", [](HeadlessDialog& d) {
    d.type(FD_NAME, "report");
    d.click(platform::IDOK);
    // Escape after the NO leaves without writing, and the file keeps "keep me".
    d.press_escape();
  });
  hp.choose_menu(MO_WRITE);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], at("report.DOC") + " existiert bereits. Ersetzen?");
  EXPECT_EQ(file_text(root_ / "report.DOC"), "keep me");
}

TEST_F(ModelFilesTest, NameTypedWithoutExtensionLoadsTheFileAsItIsNamed) {
  define_decay();
  save_as("Decay.MOD");
  // After the rename, the file on disk has the lowercase extension.
  fs::rename(root_ / "Decay.MOD", root_ / "Decay.mod");
  load("Decay");
  // A bare "Decay" finds the file, and every displayed name uses the spelling the file has on
  // disk.
  EXPECT_EQ(zv.MODELNAME.str(), at("Decay.mod"));
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [" + at("Decay.mod") + "]");
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("Decay.mod"));
  EXPECT_TRUE(messages().empty());
}

// The lines of the shipped test model full.MOD with line k (from 0) replaced.
std::string full_model_with(std::size_t k, const std::string& line) {
  // `ZV_TEST_DATA_DIR` is a path literal pasted in front of the file name. An unreadable file
  // yields an empty result.
  std::ifstream in(ZV_TEST_DATA_DIR "/model/full.MOD", std::ios::binary);
  std::string out, l;
  // `getline` drops only the \n, so copied lines keep any \r they had. The replacement gets "\r"
  // so it ends like a CRLF line.
  for (std::size_t i = 0; std::getline(in, l); ++i) out += (i == k ? line + "\r" : l) + "\n";
  return out;
}

TEST_F(ModelFilesTest, LoadWhoseStartValuesFailKeepsTheActiveModelWithItsOwnFileName) {
  define_decay();
  save_as("decay.MOD");
  // (pred - pred) is zero, so computing h's start value divides by zero.
  const std::string bad = full_model_with(4, "h = q/(pred - pred)");
  std::ofstream(root_ / "bad.MOD", std::ios::binary) << bad;
  load("bad");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(" 60 : "), std::string::npos) << messages()[0];
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "decay");
  // Unlike an unreadable file, a model whose start values fail leaves the active model with its
  // own file name.
  EXPECT_EQ(zv.MODELNAME.str(), at("decay.MOD"));
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [" + at("decay.MOD") + "]");
  EXPECT_EQ(zv.DPTR, nullptr);
  // Save writes the active model to its own file, never over the refused one.
  ASSERT_TRUE(hp.choose_menu(MO_SAVE));
  // The refused file keeps its bytes exactly.
  EXPECT_EQ(file_text(root_ / "bad.MOD"), bad);
  EXPECT_NE(file_text(root_ / "decay.MOD").find("x. = -k*x"), std::string::npos);
}

TEST_F(ModelFilesTest, LoadOfAFileWhosePolicyFailsItsCheckTakesTheModelWithoutStart) {
  // Replaces one line of the model's politic section with a condition that fails its check.
  std::ofstream(root_ / "policy.MOD", std::ios::binary)
      << full_model_with(31, "MANY @ wolves > 60");
  load("policy.MOD");
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  const auto& box = hp.message_boxes()[0];
  EXPECT_NE(box.text.find("[wolves].\r\rCheck the politic-section ! Simulation disabled."),
            std::string::npos)
      << box.text;
  EXPECT_EQ(box.icon, platform::MessageIcon::INFORMATION);
  // The model is still loaded and listed, but simulation is disabled, while Change stays
  // available.
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.ACTMOD.MNAME.str(), "predators");
  EXPECT_EQ(zv.MODELNAME.str(), at("policy.MOD"));
  EXPECT_TRUE(zv.GNOSIMUL);
  EXPECT_FALSE(hp.item_enabled(SI_GO));
  EXPECT_TRUE(hp.item_enabled(MO_CHANGE));
  EXPECT_EQ(hp.menu_item_text(MO_OLD1), at("policy.MOD"));
}

TEST_F(ModelFilesTest, FileNotFoundNamesTheFileLookedFor) {
  // Without a file of either format, a name typed bare is looked for as a readable model.
  load("predator_prey");
  ASSERT_EQ(messages().size(), 1u);
  // With neither format present, the message names the full path with ".zvm" added.
  EXPECT_NE(messages()[0].find("101 : file not found " + at("predator_prey.zvm")),
            std::string::npos)
      << messages()[0];
  EXPECT_FALSE(zv.ACTMOD.DEFINED);
}

TEST_F(ModelCommandsTest, CopyModelPutsTheModelTextOnTheClipboard) {
  define_decay();
  ASSERT_TRUE(hp.choose_menu(CO_MOD));
  const std::string text = hp.clipboard_text();
  EXPECT_NE(text.find("x. = -k*x"), std::string::npos) << text;
  EXPECT_NE(text.find("f = 2*x"), std::string::npos) << text;
  // No terminating NUL reaches the clipboard text, and exactly one write happens.
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(hp.clipboard_writes(), 1);
}

TEST_F(ModelFilesTest, InfoBoxShowsTheTitleAndItsBackgroundWritesTheStackDump) {
  define_decay();
  hp.on_dialog("LOGO", [&](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Info");
    // Each background double-click writes Stack.out into the current folder. Removing it between
    // the two clicks shows that the second click writes it again.
    d.double_click_background();
    EXPECT_TRUE(fs::exists(root_ / "Stack.out"));
    fs::remove(root_ / "Stack.out");
    d.double_click_background();
    EXPECT_TRUE(fs::exists(root_ / "Stack.out"));
    d.click(platform::IDOK);
  });
  ASSERT_TRUE(hp.choose_menu(HE_INFO));
  // The two dialogs from `define_decay` plus this Info box.
  ASSERT_EQ(hp.dialogs().size(), 3u);
  // OK ends the box with code 0 and closes it.
  EXPECT_EQ(hp.dialogs().back().end_code, 0);
  EXPECT_FALSE(hp.dialogs().back().left_open);
  bool titled = false;
  for (const auto& [id, c] : hp.dialogs().back().controls)
    titled |= c.text == "Zorvek for Windows 1.6";
  EXPECT_TRUE(titled);
  EXPECT_FALSE(zv.GMODAL);
}

}  // namespace
}  // namespace zv::ui
