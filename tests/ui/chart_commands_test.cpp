// The Chart menu and the chart clipboard commands driven as a user drives them,
// on charts recorded by real runs; exports go to real files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_model.h"
#include "frame_fixture.h"
#include "model/model_builder.h"
#include "ui/chart_dialogs.h"
#include "ui/command_ids.h"
#include "ui/file_dialog.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

using platform::headless::HeadlessDialog;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::var;

// Each test starts with a frame showing a two-variable model whose runs record both variables, and
// with an empty temporary folder for exported files.
class ChartCommandTest : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // One run gives y's chart 11 values from 0 to 20, rising by 2 each step, as the Info test
    // checks; x's chart comes first in the list.
    testing_support::define_model(zv, {"x. = 1", "y. = 2"});
    INITSIMDESCR(zv.SDESCR);  // 0 to 10, recorded every 1: 11 values per chart
    // Marking both variables as recorded is what makes each run add two charts, so one run leaves
    // GCHARTS at 2 and two runs leave it at 4.
    zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
    zv.ACTMOD.VDESCR[var(zv, "y")].REC = true;
    start_frame();
    // The model is activated only after the frame is up, and the menu is refreshed afterwards so
    // that the enabled items match the active model before any test chooses them.
    MODELACTIV(frame.ui(), zv);
    frame.CHECKMENUITEMS();
    // Short: the file dialog takes paths of up to 79 characters.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zvuiXXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, which is why the string is passed as writable
    // data; on failure it returns null and the fixture stops the test.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    FrameTest::TearDown();
  }

  // Runs through the menu, as a user would, so the run's report box is counted in every later
  // check of boxes().
  void run() { ASSERT_TRUE(hp.choose_menu(SI_GO)); }

  std::vector<std::string> chart_names() const {
    std::vector<std::string> out;
    // Follows the chart list from TABANKER in list order, which is the order the dialogs show in
    // CH_LIST, so an index here matches the same index in a dialog.
    for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) out.emplace_back(t->NAME.view());
    return out;
  }

  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Counts every box shown since the fixture started, including the one a run reports.
  std::size_t boxes() const { return hp.message_boxes().size(); }

  std::filesystem::path dir_;
};

TEST_F(ChartCommandTest, WithoutChartsTheCommandsSayNoChartsAndOpenNothing) {
  // Calls Save, Delete and Info through member pointers with no chart recorded; each must show its
  // own box with code 116 and open no dialog.
  for (void (TMAIN::*cmd)() : {&TMAIN::CCHSAVE, &TMAIN::CCHDEL, &TMAIN::CCHINFO}) (frame.*cmd)();
  ASSERT_EQ(boxes(), 3u);
  for (const auto& b : hp.message_boxes()) EXPECT_THAT(b.text, HasSubstr(" 116 : "));
  EXPECT_TRUE(hp.dialogs().empty());
}

TEST_F(ChartCommandTest, SaveWritesTheChosenChartsInTheChosenFormat) {
  run();
  ASSERT_EQ(zv.CHARTS.GCHARTS, 2);
  ASSERT_TRUE(hp.item_enabled(CH_SAVE));
  const std::filesystem::path file = dir_ / "run.txt";
  // A script is registered before the command and runs when a dialog of that template opens.
  hp.on_dialog("CHARTS", [&](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Save Charts");
    EXPECT_EQ(d.lines(CH_LIST), chart_names());
    EXPECT_TRUE(d.is_checked(SAV_EXCEL));  // the first opening proposes Excel
    d.click(SAV_ASCII);
    EXPECT_FALSE(d.is_checked(SAV_EXCEL));
    EXPECT_TRUE(d.is_checked(SAV_ASCII));
    // Only the second chart is selected, so the file must hold its name and not the first chart's
    // name.
    d.select(CH_LIST, 1);
    d.click(SAV_OK);
  });
  hp.on_dialog("FILEIO", [&](HeadlessDialog& d) {
    EXPECT_EQ(d.text(FD_NAME), "*.txt");
    d.type(FD_NAME, file.string());
    d.click(platform::IDOK);
  });
  frame.CCHSAVE();
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string text = read(file);
  const std::string second = chart_names()[1];
  EXPECT_THAT(text, HasSubstr(second));
  EXPECT_THAT(text, Not(HasSubstr(chart_names()[0])));
  // The chart remembers where it was saved: FNAME takes the full typed path.
  EXPECT_EQ(zv.CHARTS.TABANKER->NEXT->FNAME.view(), file.string());
  EXPECT_EQ(boxes(), 1u);  // only the run's report
  EXPECT_EQ(hp.cursor(), platform::CursorShape::ARROW);
  // The format picked in the dialog stays in CHARTOPT for the next Save.
  EXPECT_EQ(zv.CHARTOPT.CHARTIOMODE, CHASCII);
}

TEST_F(ChartCommandTest, EveryFormatWritesItsFileKnownByItsOpeningBytes) {
  run();
  // With the comma as delimiter the text format parts from the Excel one, which
  // always separates by tabs.
  set_delim_comma(zv.CHARTOPT, true);
  struct Case {
    int box;
    const char* pattern;
    const char* typed;
    const char* written;  // the file whose opening is checked
    std::string opening;
  };
  const Case cases[] = {
      {SAV_EXCEL, "*.xls", "a.xls", "a.xls", "x:0\ty:0\t\r\n\t\t\r\n 0,00000000000000E+0000\t"},
      {SAV_TSP, "*.h", "b.dat", "b.H",
       "1,   2,  11,2,1,1,0,0,1,\"##### \",0\r\n1,  11\r\nX:0\r\nY:0\r\n"},
      {SAV_TSP, "*.h", "b.dat", "b", " 0.00000000000000E+0000\r\n"},
      {SAV_ASCII, "*.txt", "c.txt", "c.txt", "x:0,y:0,\r\n,,\r\n"},
      {SAV_MDF, "*.mdf", "d.mdf", "d.mdf", "ZORVEK1.6 /A/L/C=   2/D=09            10x:0\t\t"},
  };
  // TSP turns the typed "b.dat" into two files, a header "b.H" and a data file "b", so it appears
  // twice, once for each of the files it writes. None of the typed names exists beforehand, so no
  // replace question appears and the box count stays at 1.
  for (const Case& c : cases) {
    const std::filesystem::path file = dir_ / c.typed;
    // Removing the expected file first means a file left by an earlier case cannot satisfy the
    // check.
    std::filesystem::remove(dir_ / c.written);
    hp.on_dialog("CHARTS", [&](HeadlessDialog& d) {
      d.click(c.box);
      d.select(CH_LIST, 0);
      d.select(CH_LIST, 1);
      d.click(SAV_OK);
    });
    hp.on_dialog("FILEIO", [&](HeadlessDialog& d) {
      EXPECT_EQ(d.text(FD_NAME), c.pattern);
      d.type(FD_NAME, file.string());
      d.click(platform::IDOK);
    });
    frame.CCHSAVE();
    const std::string text = read(dir_ / c.written);
    EXPECT_EQ(text.substr(0, c.opening.size()), c.opening) << c.written;
  }
  EXPECT_EQ(boxes(), 1u);
}

TEST_F(ChartCommandTest, ExportOntoAnExistingFileAsksFirst) {
  run();
  const std::filesystem::path file = dir_ / "keep.txt";
  std::ofstream(file) << "keep me";
  // Preloads the answer to the replace question before Save starts. With NO the file dialog stays
  // open, and Escape then ends the save without writing.
  const auto save_answering = [&](platform::MessageAnswer answer) {
    hp.on_dialog("CHARTS", [](HeadlessDialog& d) {
      d.click(SAV_ASCII);
      d.select(CH_LIST, 0);
      d.click(SAV_OK);
    });
    hp.answer_box(answer);
    hp.on_dialog("FILEIO", [&](HeadlessDialog& d) {
      d.type(FD_NAME, file.string());
      d.click(platform::IDOK);
      if (d.is_open()) d.press_escape();  // No: back in the dialog, the user gives up
    });
    frame.CCHSAVE();
  };
  save_answering(platform::MessageAnswer::NO);
  ASSERT_EQ(boxes(), 2u);  // the run's report and the question
  // The question names the full path and uses the command's caption.
  EXPECT_EQ(hp.message_boxes()[1].text, file.string() + " already exists. Replace it?");
  EXPECT_EQ(hp.message_boxes()[1].caption, "Save Charts");
  EXPECT_EQ(read(file), "keep me");
  save_answering(platform::MessageAnswer::YES);
  // The YES round adds only the question box, and the file now holds the ASCII export, whose
  // header starts with "x:0".
  EXPECT_EQ(boxes(), 3u);
  EXPECT_THAT(read(file), HasSubstr("x:0"));
}

TEST_F(ChartCommandTest, ExportFailureIsShownAndCleared) {
  run();
  hp.on_dialog("CHARTS", [](HeadlessDialog& d) {
    d.select(CH_LIST, 0);
    d.click(SAV_OK);
  });
  // A name that leads into a folder that is not there cannot be created.
  std::filesystem::create_symlink(dir_ / "gone" / "y.xls", dir_ / "x.xls");
  hp.on_dialog("FILEIO", [&](HeadlessDialog& d) {
    d.type(FD_NAME, (dir_ / "x.xls").string());
    d.click(platform::IDOK);
  });
  frame.CCHSAVE();
  ASSERT_EQ(boxes(), 2u);
  EXPECT_EQ(hp.message_boxes().back().icon, platform::MessageIcon::STOP);
  // The box names the file and the system's reason.
  EXPECT_THAT(hp.message_boxes().back().text,
              HasSubstr("Error 84 : cannot open chart file " + (dir_ / "x.xls").string() +
                        " (No such file or directory)"));
  // After the failure has been shown, the global error is back at ERROK and the busy cursor is
  // gone.
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(hp.cursor(), platform::CursorShape::ARROW);
}

// Clicks in the Save dialog act at once: the MDF choice and the comma switch remain after Cancel,
// and GVALDELIM follows GDELIMCOMMA to ','.
TEST_F(ChartCommandTest, FormatChoiceOutlivesCancelAndSwitchesActAtOnce) {
  run();
  zv.CHARTOPT.GDELIMCOMMA = false;
  hp.on_dialog("CHARTS", [](HeadlessDialog& d) {
    d.click(SAV_MDF);
    d.click(CH_DELIMCOMMA);
    d.click(SAV_CANCEL);
  });
  frame.CCHSAVE();
  EXPECT_TRUE(zv.CHARTOPT.GDELIMCOMMA);
  EXPECT_EQ(zv.CHARTOPT.GVALDELIM, ',');
  hp.on_dialog("CHARTS", [](HeadlessDialog& d) {
    EXPECT_TRUE(d.is_checked(SAV_MDF));
    EXPECT_FALSE(d.is_checked(SAV_EXCEL));
    EXPECT_TRUE(d.is_checked(CH_DELIMCOMMA));
    d.press_escape();
  });
  frame.CCHSAVE();
  EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  // Both openings were of the charts dialog; Cancel and Escape open no file dialog.
  EXPECT_EQ(hp.dialogs().size(), 2u);  // no file dialog after Cancel
}

// Two runs give four charts. OK with nothing selected deletes nothing, and selecting index 1
// removes only before[1].
TEST_F(ChartCommandTest, DeleteNothingSelectedOneSelectedOrAll) {
  run();
  run();
  ASSERT_EQ(zv.CHARTS.GCHARTS, 4);
  const std::vector<std::string> before = chart_names();
  hp.on_dialog("DELCHARTS", [](HeadlessDialog& d) { d.click(DEL_OK); });
  frame.CCHDEL();
  EXPECT_EQ(chart_names(), before);
  hp.on_dialog("DELCHARTS", [](HeadlessDialog& d) {
    d.select(CH_LIST, 1);
    d.click(DEL_OK);
  });
  frame.CCHDEL();
  EXPECT_EQ(chart_names(), (std::vector<std::string>{before[0], before[2], before[3]}));
  EXPECT_TRUE(hp.item_enabled(CH_DEL));
  hp.on_dialog("DELCHARTS", [](HeadlessDialog& d) { d.click(DEL_ALL); });
  frame.CCHDEL();
  EXPECT_EQ(zv.CHARTS.GCHARTS, 0);
  // Once every chart is gone, Save, Delete, Info and both copy items are disabled.
  for (int id : {CH_SAVE, CH_DEL, CH_INFO, CO_CHART, CO_SIM}) EXPECT_FALSE(hp.item_enabled(id));
}

// y's chart has 11 values from 0 to 20. It lists from index 0, up to 1000 values by default, so
// the first listing shows all 11.
TEST_F(ChartCommandTest, InfoShowsTheChartAndListsItsValues) {
  run();
  std::vector<std::vector<std::string>> listings;
  hp.on_dialog("CHARTINFO", [](HeadlessDialog& d) {
    d.click(INF_INFO);  // nothing selected: message, stays open
    EXPECT_TRUE(d.is_open());
    d.select(CH_LIST, 1);
    d.click(INF_INFO);
  });
  hp.on_dialog("ONECHART", [&](HeadlessDialog& d) {
    EXPECT_EQ(d.text(ONE_NAME), chart_names()[1]);
    EXPECT_EQ(d.text(ONE_COUNT), "11");
    EXPECT_EQ(d.text(ONE_MIN), "0.0");
    EXPECT_EQ(d.text(ONE_MAX), "20.00");
    EXPECT_EQ(d.text(ONE_BOTTOM), "0");
    EXPECT_EQ(d.text(ONE_NUMBER), "1000");
    d.click(ONE_LIST);
    d.type(ONE_BOTTOM, "5");
    d.type(ONE_NUMBER, "3");
    d.click(ONE_LIST);
    d.type(ONE_NUMBER, "2001");
    d.click(ONE_LIST);
    d.type(ONE_NUMBER, "many");
    d.click(ONE_LIST);
    d.click(ONE_END);
  });
  // Four list requests are made, but only three listings are expected, since one of the two faulty
  // inputs lists nothing.
  for (int i = 0; i < 3; ++i)
    hp.on_dialog("CHARTDUMP", [&](HeadlessDialog& d) {
      EXPECT_THAT(d.caption(), HasSubstr("Chart "));
      listings.push_back(d.lines(DUMP_LIST));
      d.click(DUMP_OK);
    });
  frame.CCHINFO();
  ASSERT_EQ(listings.size(), 3u);
  ASSERT_EQ(listings[0].size(), 11u);
  // In the fixed-pitch font, with a blank where a minus would stand, so the
  // index and value columns line up.
  EXPECT_TRUE(CHARTDUMP_TEMPLATE().find(DUMP_LIST)->fixed_pitch);
  // The index is right-aligned in eight places, and a blank stands in the sign place: index 10
  // holds 2 * 10 = 20.0.
  EXPECT_EQ(listings[0][0], "       0 :  0.0");
  EXPECT_EQ(listings[0][10], "      10 :  20.0");
  // Starting at index 5 and asking for 3 values gives indices 5, 6 and 7, with values 10, 12 and
  // 14.
  EXPECT_EQ(listings[1],
            (std::vector<std::string>{"       5 :  10.0", "       6 :  12.0", "       7 :  14.0"}));
  EXPECT_EQ(listings[2].size(), 6u);  // 5 to 10
  std::vector<std::string> codes;
  // Starts at 1 to skip the run's report.
  for (std::size_t i = 1; i < hp.message_boxes().size(); ++i)
    codes.push_back(hp.message_boxes()[i].text);
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_THAT(codes[0], HasSubstr(" 113 : "));  // Info without a selection
  EXPECT_THAT(codes[1], HasSubstr(" 23 : "));   // more than 2000 asked for
  EXPECT_THAT(codes[2], HasSubstr(" 103 : "));  // "many" is no number
  EXPECT_EQ(hp.dialogs().back().template_name, "CHARTDUMP");
}

// OK without a selection shows code 81 and keeps the dialog open. After the first chart is
// selected, exactly one clipboard write happens, with no NUL byte, and that chart's FNAME becomes
// "Clipboard".
TEST_F(ChartCommandTest, CopyChartsNeedsASelectionAndPutsTheTableOnTheClipboard) {
  run();
  hp.on_dialog("CHARTCLP", [](HeadlessDialog& d) {
    d.click(CLP_OK);
    EXPECT_TRUE(d.is_open());
    d.select(CH_LIST, 0);
    d.click(CLP_OK);
  });
  ASSERT_TRUE(hp.choose_menu(CO_CHART));
  EXPECT_THAT(hp.message_boxes().back().text, HasSubstr(" 81 : "));
  EXPECT_EQ(hp.clipboard_writes(), 1);
  EXPECT_THAT(hp.clipboard_text(), HasSubstr(chart_names()[0]));
  EXPECT_THAT(hp.clipboard_text(), Not(HasSubstr(chart_names()[1])));
  EXPECT_EQ(hp.clipboard_text().find('\0'), std::string::npos);
  EXPECT_EQ(zv.CHARTS.TABANKER->FNAME.view(), "Clipboard");
}

// After two runs, names[2] and names[3] belong to the second run. GLASTSIM counts those two
// charts, and they are copied in list order.
TEST_F(ChartCommandTest, CopyLastSimulationTakesTheChartsOfTheLastRunOldestFirst) {
  run();
  run();
  const std::vector<std::string> names = chart_names();
  ASSERT_EQ(names.size(), 4u);
  ASSERT_TRUE(hp.choose_menu(CO_SIM));
  EXPECT_EQ(zv.CHARTS.GLASTSIM, 2);
  const std::string& clip = hp.clipboard_text();
  const std::size_t a = clip.find(names[2]);
  const std::size_t b = clip.find(names[3]);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_THAT(clip, Not(HasSubstr(names[0])));
}

// Deleting index 2 leaves only names[3] from the second run, so GLASTSIM drops to 1 and the first
// run's charts stay off the clipboard.
TEST_F(ChartCommandTest, CopyLastSimulationAfterADeletionStaysWithinTheRunDigit) {
  run();
  run();
  const std::vector<std::string> names = chart_names();
  hp.on_dialog("DELCHARTS", [](HeadlessDialog& d) {
    d.select(CH_LIST, 2);
    d.click(DEL_OK);
  });
  frame.CCHDEL();
  frame.WSIMCOPY();
  EXPECT_EQ(zv.CHARTS.GLASTSIM, 1);  // the first run's charts end in another digit
  EXPECT_THAT(hp.clipboard_text(), HasSubstr(names[3]));
  EXPECT_THAT(hp.clipboard_text(), Not(HasSubstr(names[1])));
}

}  // namespace
}  // namespace zv::ui
