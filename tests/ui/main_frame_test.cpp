/*
 * Drives the main frame through the headless platform and checks what each input leaves behind.
 * Tests send menu commands, close and exit requests, registered broadcast messages and window
 * messages, then check the handlers reached, the message boxes, the built menu and the shared
 * session fields. RecordingMain swaps most command handlers for name recorders. Save As, Help and
 * the close logic still run, so SAVEMODEL and DONE are where saving and shutdown are observed.
 * CloseSavesTest instead lets the real save write into a private temp folder, so the close path is
 * checked end to end.
 */
#include "ui/main_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "temp_folder.h"
#include "ui/command_ids.h"
#include "ui/file_dialog.h"
#include "ui/main_menu.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// A frame that notes which handler each command reached; handlers of later work
// are replaced by recorders, the ones this frame implements keep running.
class RecordingMain : public TMAIN {
 public:
  using TMAIN::TMAIN;
  // Handler names in call order. MODELKERNEL also adds its mode, so one vector shows both which
  // handler ran and how.
  std::vector<std::string> reached;
  // Every name SAVEMODEL was asked to write, as the frame passed it. Empty means no save was
  // attempted, even when Save As itself ran.
  std::vector<std::string> saved_as;
  // Any other value makes SAVEMODEL leave this code in GERROR, which is how tests make a save fail
  // without touching the disk.
  MSGCODE save_fails_with = ERROK;
  // One call means the frame finished closing; zero means the close was refused.
  int done_calls = 0;

// Expands to an override that only appends the handler's own name, so these commands are observed
// without doing their work.
#define ZV_RECORD(NAME) \
  void NAME() override { reached.push_back(#NAME); }
  ZV_RECORD(WMODCOPY)
  ZV_RECORD(WCHARTCOPY)
  ZV_RECORD(WSIMCOPY)
  ZV_RECORD(MMODNEW)
  ZV_RECORD(MMODLOAD)
  ZV_RECORD(MMODCHGN)
  ZV_RECORD(MMODSAVE)
  ZV_RECORD(MMODWRITE)
  ZV_RECORD(MMODOLD1)
  ZV_RECORD(MMODOLD2)
  ZV_RECORD(MMODOLD3)
  ZV_RECORD(MMODOLD4)
  ZV_RECORD(PSYSCOND)
  ZV_RECORD(PIFVAL)
  ZV_RECORD(PIFDGL)
  ZV_RECORD(PIFCHECK)
  ZV_RECORD(SSIMOPT)
  ZV_RECORD(SSIMGO)
  ZV_RECORD(CCHSAVE)
  ZV_RECORD(CCHDEL)
  ZV_RECORD(CCHINFO)
  ZV_RECORD(RRANGE)
  ZV_RECORD(RNORM)
  ZV_RECORD(RCHANGE)
  ZV_RECORD(RSTOP)
  ZV_RECORD(RCLASSIC)
  ZV_RECORD(RSTATS)
  ZV_RECORD(INFOPROC)
  ZV_RECORD(WOPENFUNC)
  ZV_RECORD(WOPENSVAL)
  ZV_RECORD(WOPENCOND)
  ZV_RECORD(WOPENVAL)
  ZV_RECORD(WOPENDGL)
  ZV_RECORD(WOPENRES)
  ZV_RECORD(SHOWTOOL)
  ZV_RECORD(WOPTIMIZE)
  ZV_RECORD(DOSIMABORT)
  ZV_RECORD(SVALCHANGE)
  ZV_RECORD(UPDATECHILDREN)
#undef ZV_RECORD

  void MODELKERNEL() override {
    // The InformChief cases set NEWMODFLG before each message yet expect "change", so they check
    // the flag has been cleared by the time this runs.
    reached.push_back(zv().NEWMODFLG ? "MODELKERNEL new" : "MODELKERNEL change");
  }
  // Save As runs for real, through its file dialog and SAVEMODEL below.
  void MMODSAVEAS() override {
    reached.push_back("MMODSAVEAS");
    // Running the base keeps the real file dialog, so each test's on_dialog handler decides
    // whether SAVEMODEL is reached at all.
    TMAIN::MMODSAVEAS();
  }
  // Replaces writing the file. The name is recorded before any failure is set, so a failed save
  // still appears in saved_as.
  void SAVEMODEL(const FILENAMETYPE& name) override {
    saved_as.push_back(name.str());
    // On success GERROR is left as it was.
    if (save_fails_with != ERROK) zv().GERROR = save_fails_with;
  }
  void HELPBAS() override {
    reached.push_back("HELPBAS");
    // The base runs, so the help path given to the frame is what help_shown or the help error box
    // reports.
    TMAIN::HELPBAS();
  }
  // Only counts; the base DONE is not run.
  void DONE() override { ++done_calls; }
};

class MainFrameTest : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Every test starts from a built frame with its menus and registered messages. A failed setup
    // stops the test before hp's records are read.
    ASSERT_TRUE(main.SETUPWINDOW());
  }
  // Defined, modified and named: the state in which a close asks whether to save.
  void modify_model(const char* name) {
    define_model();
    zv.PCOND = PMODIFIED;
    zv.MODELNAME = name;
  }
  // Asks the platform for the number of a registered name, the same call the frame made during
  // setup, so tests address messages by name.
  std::uint16_t number(const char* name) { return hp.register_message(name); }

  // The help index path is the one HELPBAS shows and the help error box must quote.
  RecordingMain main{zv, hp, "/opt/zorvek/help/index.html"};
};

TEST_F(MainFrameTest, FrameOpensWithTitlePlacementAndTheSevenPopups) {
  const auto& desc = hp.frame_desc();
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6");
  EXPECT_EQ(desc.class_name, "ZorvekClass");
  EXPECT_EQ(desc.icon, "Full");
  EXPECT_EQ(desc.window_menu_popup, 5);
  EXPECT_EQ(desc.x, 20);
  EXPECT_EQ(desc.y, 20);
  EXPECT_EQ(desc.w, 600);
  EXPECT_EQ(desc.h, 450);
  const auto& popups = hp.menu_popups();
  ASSERT_EQ(popups.size(), 7u);
  const char* names[] = {"&Model", "&Edit", "&Simulation", "&Chart", "&Policy", "&Window", "&Help"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(popups[i].text, names[i]);
  EXPECT_EQ(hp.menu_item_text(501), "&Save... ");
  EXPECT_EQ(hp.menu_item_text(805), "E&quation Changes");
  EXPECT_EQ(hp.menu_item_text(701), "Inde&x");
  std::vector<int> window_ids;
  for (const auto& item : popups[5].items) window_ids.push_back(item.id);
  // Zeros are separators between the groups of window items.
  EXPECT_EQ(window_ids,
            (std::vector<int>{801, 802, 806, 0, 803, 804, 805, 0, 807, 0, 24336, 24337, 24335}));
  EXPECT_EQ(main.ui().GWINDOW, hp.frame_window());
  // SETUPWINDOW registers fifteen message names; many tests below send them by name.
  EXPECT_EQ(hp.registered_names().size(), 15u);
}

TEST(MainFrameRecent, RecentModelsFollowASeparatorAndSkipEmptyEntries) {
  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  // GOLDMOD is the last used slot, so slots 0 to 2 are scanned; slot 1 is left empty.
  zv.GOLDMOD = 2;
  zv.OLDMOD[0] = "C:\\MODELS\\PRED.MOD";
  zv.OLDMOD[2] = "C:\\MODELS\\LORENZ.MOD";
  TMAIN frame(zv, hp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  const auto& model = hp.menu_popups()[0].items;
  // Ten fixed items, one separator, then the two non-empty slots: 13.
  ASSERT_EQ(model.size(), 13u);
  EXPECT_EQ(model[10].id, 0);
  // Ids keep their slot position (208 + slot), so the skipped slot 1 leaves 209 unused and slot 2
  // gets 210.
  EXPECT_EQ(model[11].id, 208);
  EXPECT_EQ(model[11].text, "C:\\MODELS\\PRED.MOD");
  EXPECT_EQ(model[12].id, 210);
}

TEST(MainFrameRecent, NoRecentModelsMeansNoSeparator) {
  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  TMAIN frame(zv, hp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  // With no recent models, only the ten fixed items remain and no separator is added.
  EXPECT_EQ(hp.menu_popups()[0].items.size(), 10u);
}

TEST_F(MainFrameTest, TitleShowsTheModelFileAsNamed) {
  zv.MODELNAME = "/home/ann/Models/PREDATOR.MOD";
  // The model name is appended unchanged in brackets after the program title; the path is not
  // shortened.
  main.UPDATEHEADER();
  EXPECT_EQ(hp.title(hp.frame_window()), "Zorvek 1.6 - [/home/ann/Models/PREDATOR.MOD]");
}

TEST_F(MainFrameTest, EveryCommandIdReachesItsHandler) {
  struct Binding {
    int id;
    const char* handler;
  };
  // Every frame command with its handler. MMODSAVEAS and HELPBAS also run their base, but each
  // still records only once.
  const Binding table[] = {
      {101, "WMODCOPY"},  {102, "WCHARTCOPY"}, {103, "WSIMCOPY"},  {201, "MMODNEW"},
      {202, "MMODLOAD"},  {203, "MMODCHGN"},   {204, "MMODSAVE"},  {205, "MMODSAVEAS"},
      {206, "MMODWRITE"}, {208, "MMODOLD1"},   {209, "MMODOLD2"},  {210, "MMODOLD3"},
      {211, "MMODOLD4"},  {301, "PSYSCOND"},   {302, "PIFVAL"},    {303, "PIFDGL"},
      {304, "PIFCHECK"},  {401, "SSIMOPT"},    {402, "SSIMGO"},    {501, "CCHSAVE"},
      {502, "CCHDEL"},    {503, "CCHINFO"},    {601, "RRANGE"},    {602, "RNORM"},
      {603, "RCHANGE"},   {604, "RSTOP"},      {605, "RCLASSIC"},  {606, "RSTATS"},
      {701, "HELPBAS"},   {702, "INFOPROC"},   {801, "WOPENFUNC"}, {802, "WOPENSVAL"},
      {803, "WOPENCOND"}, {804, "WOPENVAL"},   {805, "WOPENDGL"},  {806, "WOPENRES"},
      {807, "SHOWTOOL"},  {808, "WOPTIMIZE"},
  };
  for (const Binding& b : table) {
    main.reached.clear();
    main.command(b.id);
    // Exactly one entry shows the command went to one handler and did not also fall through to
    // another.
    ASSERT_EQ(main.reached.size(), 1u) << b.id;
    EXPECT_EQ(main.reached[0], b.handler) << b.id;
  }
  main.reached.clear();
  // An unknown id must reach no handler.
  main.command(999);
  main.command(24336);  // the document area's own commands never reach the frame's table
  EXPECT_TRUE(main.reached.empty());
}

// ---- Closing -----------------------------------------------------------------

TEST_F(MainFrameTest, ClosingDuringARunShowsStopSimulationAndKeepsEverythingOpen) {
  // The run is checked first, so the modified model never brings its save question.
  zv.SIMMODE = RUNNING;
  modify_model("MODEL.MOD");
  // Goes through the platform's close path, which asks the frame's can_close; CANCLOSE's refusal
  // leaves the frame open.
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  ASSERT_EQ(hp.message_boxes().size(), 1u);  // no save question as well
  const auto& box = hp.message_boxes()[0];
  EXPECT_EQ(box.text, "  Stop Simulation before leaving");
  EXPECT_EQ(box.caption, "Simulation");
  EXPECT_EQ(box.icon, MessageIcon::EXCLAMATION);
  EXPECT_EQ(box.buttons, MessageButtons::OK);
  // DONE was not reached and PCOND is untouched: a refused close changes no state.
  EXPECT_EQ(main.done_calls, 0);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
}

TEST_F(MainFrameTest, GermanRunRefusalText) {
  zv.LANGUAGE = GERMAN;
  zv.SIMMODE = RUNNING;
  // CANCLOSE refuses during a run by itself, without any close request.
  EXPECT_FALSE(main.CANCLOSE());
  EXPECT_EQ(hp.message_boxes()[0].text, "  Beenden Sie erst die Simulation ");
}

TEST_F(MainFrameTest, UnmodifiedModelClosesWithoutAQuestion) {
  define_model();
  zv.MODELNAME = "MODEL.MOD";
  // Not modified, so the close goes through at once and DONE runs once.
  hp.user_closes_frame();
  EXPECT_FALSE(hp.frame_open());
  EXPECT_TRUE(hp.message_boxes().empty());
  EXPECT_EQ(main.done_calls, 1);
}

TEST_F(MainFrameTest, ModifiedDefaultModelYesLeadsToSaveAsAndCancellingItKeepsTheProgramOpen) {
  modify_model("MODEL.MOD");
  bool modal_while_asking = false;
  hp.on_box([&](const platform::headless::MessageRecord&) {
    // Records GMODAL while the box is up. The frame sets it around the question and clears it
    // afterwards, which the later check confirms.
    modal_while_asking = zv.GMODAL;
    return MessageAnswer::YES;
  });
  // With the default model name, Yes leads to Save As; cancelling its dialog means SAVEMODEL is
  // never called.
  hp.on_dialog("FILEIO", [](platform::headless::HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Save Model");
    d.click(platform::IDCANCEL);
  });
  hp.user_closes_frame();
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  const auto& box = hp.message_boxes()[0];
  EXPECT_EQ(box.text, "Save actual model MODEL.MOD");
  EXPECT_EQ(box.caption, "Zorvek");
  EXPECT_EQ(box.icon, MessageIcon::QUESTION);
  EXPECT_EQ(box.buttons, MessageButtons::YES_NO_CANCEL);
  EXPECT_TRUE(modal_while_asking);
  EXPECT_FALSE(zv.GMODAL);
  // Save As was reached but nothing was saved, so the close is refused and the name and modified
  // state stay.
  EXPECT_EQ(main.reached, std::vector<std::string>{"MMODSAVEAS"});
  EXPECT_TRUE(main.saved_as.empty());
  EXPECT_TRUE(hp.frame_open());
  EXPECT_EQ(main.done_calls, 0);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
}

TEST_F(MainFrameTest, ModifiedNamedModelYesSavesUnderItsName) {
  modify_model("C:\\MODELS\\PRED.MOD");
  hp.answer_box(MessageAnswer::YES);
  hp.user_closes_frame();
  // A real name is saved directly under that name, without going through Save As.
  EXPECT_EQ(main.saved_as, std::vector<std::string>{"C:\\MODELS\\PRED.MOD"});
  EXPECT_TRUE(main.reached.empty());
  EXPECT_FALSE(hp.frame_open());
}

TEST_F(MainFrameTest, FailedSaveShowsTheErrorAndKeepsTheProgramOpen) {
  modify_model("C:\\MODELS\\PRED.MOD");
  // The recorded save sets GERROR, and the close path turns it into a second box.
  main.save_fails_with = ERRMODSAVE;
  hp.answer_box(MessageAnswer::YES);
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  ASSERT_EQ(hp.message_boxes().size(), 2u);
  const auto& error = hp.message_boxes()[1];
  EXPECT_EQ(error.caption, "Zorvek");
  EXPECT_EQ(error.icon, MessageIcon::STOP);
  // Only the error's number is checked, as a substring; the rest of the wording is not fixed.
  EXPECT_NE(error.text.find("118"), std::string::npos) << error.text;
  // Showing the box consumes the error: GERROR is back to ERROK afterwards.
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  // GMODAL is cleared on the failure path as well.
  EXPECT_FALSE(zv.GMODAL);
}

TEST_F(MainFrameTest, FailedSaveAsKeepsTheProgramOpenAndTheModelItsName) {
  modify_model("MODEL.MOD");
  // This error's number must appear in the second box, after Save As has supplied a new file name.
  main.save_fails_with = ERRMODSPACE;
  // A folder of its own: a file left there by anyone else would bring a Replace box.
  const std::filesystem::path dir = testing::unique_temp_folder("zv_never_");
  ASSERT_FALSE(dir.empty());
  const std::string target = (dir / "zv_never.MOD").string();
  hp.answer_box(MessageAnswer::YES);
  hp.on_dialog("FILEIO", [&](platform::headless::HeadlessDialog& d) {
    // The dialog accepts a full path typed into the name field.
    d.type(FD_NAME, target);
    d.click(platform::IDOK);
  });
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  EXPECT_EQ(main.saved_as, std::vector<std::string>{target});
  ASSERT_EQ(hp.message_boxes().size(), 2u);
  EXPECT_NE(hp.message_boxes()[1].text.find("119"), std::string::npos)
      << hp.message_boxes()[1].text;
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  // The typed path is not kept after the failed save; MODELNAME stays the default name.
  EXPECT_EQ(zv.MODELNAME.str(), "MODEL.MOD");
  std::filesystem::remove_all(dir);
}

// Cancel keeps the frame open, and a later No on the same frame closes it without saving.
TEST_F(MainFrameTest, CancelKeepsOpenAndNoClosesWithoutSaving) {
  modify_model("C:\\MODELS\\PRED.MOD");
  hp.answer_box(MessageAnswer::CANCEL);
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  hp.answer_box(MessageAnswer::NO);
  hp.user_closes_frame();
  EXPECT_FALSE(hp.frame_open());
  EXPECT_TRUE(main.saved_as.empty());
  // Only the second attempt ends with a DONE.
  EXPECT_EQ(main.done_calls, 1);
}

TEST_F(MainFrameTest, GermanCloseQuestionHasItsOwnSpelling) {
  zv.LANGUAGE = GERMAN;
  modify_model("MODEL.MOD");
  hp.answer_box(MessageAnswer::CANCEL);
  // CANCLOSE and the Exit command each ask with their own German wording, and the test pins both
  // texts as they are.
  main.CANCLOSE();
  hp.answer_box(MessageAnswer::CANCEL);
  main.command(MO_QUIT);
  ASSERT_EQ(hp.message_boxes().size(), 2u);
  EXPECT_EQ(hp.message_boxes()[0].text, "Aktuelles Model speichern MODEL.MOD");
  EXPECT_EQ(hp.message_boxes()[1].text, "Aktuelles Modell speichern MODEL.MOD");
}

// ---- Exit ----------------------------------------------------------------------

TEST_F(MainFrameTest, ExitWithAnUnmodifiedModelClosesAtOnce) {
  define_model();
  // Exit sets GQUIT and closes through the same close check, which finds nothing to ask.
  ASSERT_TRUE(hp.choose_menu(MO_QUIT));
  EXPECT_FALSE(hp.frame_open());
  EXPECT_TRUE(main.ui().GQUIT);
  EXPECT_TRUE(hp.message_boxes().empty());
  EXPECT_EQ(main.done_calls, 1);
}

TEST_F(MainFrameTest, ExitAsksOnceAndNoStillCloses) {
  modify_model("C:\\MODELS\\PRED.MOD");
  hp.answer_box(MessageAnswer::NO);
  // Exit asks the question itself, so one No answer is enough for the whole exit.
  hp.choose_menu(MO_QUIT);
  EXPECT_FALSE(hp.frame_open());
  EXPECT_EQ(hp.message_boxes().size(), 1u);  // the close does not ask again
  EXPECT_TRUE(main.saved_as.empty());
}

TEST_F(MainFrameTest, ExitCancelledLeavesEverythingAsItWas) {
  modify_model("MODEL.MOD");
  hp.answer_box(MessageAnswer::CANCEL);
  hp.choose_menu(MO_QUIT);
  EXPECT_TRUE(hp.frame_open());
  // Cancel leaves GQUIT false, so the program keeps running.
  EXPECT_FALSE(main.ui().GQUIT);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
}

TEST_F(MainFrameTest, ExitYesOnTheDefaultNameRunsSaveAsThenCloses) {
  modify_model("MODEL.MOD");
  // A folder of its own: a file left there by anyone else would bring a Replace box.
  const std::filesystem::path dir = testing::unique_temp_folder("zv_exit_");
  ASSERT_FALSE(dir.empty());
  const std::string target = (dir / "zv_exit.MOD").string();
  hp.answer_box(MessageAnswer::YES);
  hp.on_dialog("FILEIO", [&](platform::headless::HeadlessDialog& d) {
    d.type(FD_NAME, target);
    d.click(platform::IDOK);
  });
  hp.choose_menu(MO_QUIT);
  // Yes on the default name runs Save As, its accepted dialog reaches SAVEMODEL, and only then
  // does the frame close.
  EXPECT_EQ(main.reached, std::vector<std::string>{"MMODSAVEAS"});
  EXPECT_EQ(main.saved_as, std::vector<std::string>{target});
  EXPECT_FALSE(hp.frame_open());
  EXPECT_EQ(hp.message_boxes().size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST_F(MainFrameTest, ExitYesOnTheDefaultNameWithSaveAsCancelledStaysOpen) {
  modify_model("MODEL.MOD");
  hp.answer_box(MessageAnswer::YES);
  // Escape cancels the dialog like the Cancel button.
  hp.on_dialog("FILEIO", [](platform::headless::HeadlessDialog& d) { d.press_escape(); });
  hp.choose_menu(MO_QUIT);
  EXPECT_EQ(main.reached, std::vector<std::string>{"MMODSAVEAS"});
  EXPECT_TRUE(main.saved_as.empty());
  EXPECT_TRUE(hp.frame_open());
  EXPECT_FALSE(main.ui().GQUIT);
  EXPECT_EQ(main.done_calls, 0);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  // A cancelled exit does not unload the model.
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
}

TEST_F(MainFrameTest, ExitDuringARunIsRefusedByTheCloseCheck) {
  zv.SIMMODE = RUNNING;
  // Exit sent as a command meets the same run refusal as a close and shows only the Simulation
  // box.
  main.command(MO_QUIT);
  EXPECT_TRUE(hp.frame_open());
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].caption, "Simulation");
}

// ---- Registered messages -----------------------------------------------------

TEST_F(MainFrameTest, FunctionBarMessagesRunTheirCommandsEvenWhenGrayed) {
  struct Case {
    const char* name;
    const char* handler;
  };
  // Each function-bar message with the handler it must reach. These messages do not consult the
  // menu's enabled state.
  const Case cases[] = {
      {"SimCopy", "WSIMCOPY"},  {"ModOpen", "MMODLOAD"},       {"ModSave", "MMODSAVE"},
      {"CheckMod", "PIFCHECK"}, {"ValueChange", "DOSIMABORT"}, {"ZVHelp", "HELPBAS"},
  };
  // At start 103, 204 and 304 are grayed; the messages reach them all the same.
  ASSERT_FALSE(hp.item_enabled(CO_SIM));
  for (const Case& c : cases) {
    main.reached.clear();
    hp.broadcast_message(number(c.name), 0, 0);
    ASSERT_EQ(main.reached.size(), 1u) << c.name;
    EXPECT_EQ(main.reached[0], c.handler) << c.name;
  }
  // Only ZVHelp runs the base HELPBAS, so exactly one help display is recorded.
  EXPECT_EQ(hp.help_shown(), std::vector<std::string>{"/opt/zorvek/help/index.html"});
}

TEST_F(MainFrameTest, StartMessageRunsStartOnlyWithAConsistentPolicy) {
  zv.GNOSIMUL = true;
  // With GNOSIMUL set, Start is dropped instead of reaching SSIMGO; clearing the flag lets the
  // same message through.
  hp.broadcast_message(number("Start"), 0, 0);
  EXPECT_TRUE(main.reached.empty());
  zv.GNOSIMUL = false;
  hp.broadcast_message(number("Start"), 0, 0);
  EXPECT_EQ(main.reached, std::vector<std::string>{"SSIMGO"});
}

TEST_F(MainFrameTest, QuickStopStopsTheRun) {
  zv.SIMMODE = RUNNING;
  hp.broadcast_message(number("QuickStop"), 0, 0);
  // QuickStop changes SIMMODE itself, without going through a recorded handler.
  EXPECT_EQ(zv.SIMMODE, USERSTOP);
}

TEST_F(MainFrameTest, MenuActivEnablesTheItemOfTheClosedWindow) {
  // NOWDISABLED is a pending request; ITEMONOFF applies it and grays W_FUNC.
  main.ui().MEWFUNC = NOWDISABLED;
  ITEMONOFF(hp, main.ui().MEWFUNC, W_FUNC);
  ASSERT_FALSE(hp.item_enabled(W_FUNC));
  main.ui().GMIDX = W_FUNC;
  // GMIDX names the item to re-enable. MenuActiv enables it and stores ISACTIV, an applied state,
  // rather than a pending request.
  hp.send_message(hp.frame_window(), number("MenuActiv"), 0, 0);
  EXPECT_TRUE(hp.item_enabled(W_FUNC));
  EXPECT_EQ(main.ui().GITEM, ISACTIV);
}

TEST_F(MainFrameTest, FuncCloseRemovesTheFunctionBarMark) {
  // FuncClose must clear the check mark set here.
  hp.check_menu_item(W_TOOL, true);
  hp.broadcast_message(number("FuncClose"), 0, 0);
  EXPECT_FALSE(hp.item_checked(W_TOOL));
}

TEST_F(MainFrameTest, BeBlueAndActivationKeepBothCaptionsActive) {
  struct Bar : platform::DocumentClient {
    void paint(platform::Canvas&) override {}
  } bar;
  // An empty client is enough for a document window whose caption state is watched.
  const platform::WindowId tool = hp.open_document({"Functions", "", 0, 0, 10, 10, {}}, bar);
  hp.broadcast_message(number("BeBlue"), 0, 0);
  // BeBlue keeps the frame caption active while another document window is open.
  EXPECT_TRUE(hp.frame_caption_active());
  // Activation without a function bar does nothing; with one, its caption follows.
  hp.send_message(hp.frame_window(), platform::WM_ACTIVATE, 1, 0);
  EXPECT_FALSE(hp.document(tool)->caption_active);
  // Once GTOOLWIN names the bar, the bar's caption follows activation.
  main.ui().GTOOLWIN = tool;
  hp.send_message(hp.frame_window(), platform::WM_ACTIVATE, 0, 0);  // deactivation
  // A zero wParam means deactivation and leaves the bar's caption off; a nonzero one such as 2
  // lights it.
  EXPECT_FALSE(hp.document(tool)->caption_active);
  hp.send_message(hp.frame_window(), platform::WM_ACTIVATE, 2, 0);
  EXPECT_TRUE(hp.document(tool)->caption_active);
}

TEST_F(MainFrameTest, InformChiefActsOnlyOnExistingEntriesAndNotDuringARun) {
  define_model(1);  // 2 equations (last index 1), 3 variables, 1 condition
  struct Case {
    DISPATCHTYPE mode;
    int idx;
    SIMMODETYPE simmode;
    std::vector<std::string> reached;
  };
  // An index past the last equation (2), variable (3) or condition (1) reaches nothing. Value,
  // equation and result modes reach nothing without state records, and a run blocks everything.
  const Case cases[] = {
      {ISFUNCWIN, 1, INACTIVE, {"MODELKERNEL change"}},
      {ISFUNCWIN, 2, INACTIVE, {}},
      {ISSTARTWIN, 2, INACTIVE, {"SVALCHANGE", "UPDATECHILDREN"}},
      {ISSTARTWIN, 3, INACTIVE, {}},
      {ISCONDWIN, 0, INACTIVE, {"PSYSCOND"}},
      {ISCONDWIN, 1, INACTIVE, {}},
      {ISVALWIN, 0, INACTIVE, {}},
      {ISDGLWIN, 0, INACTIVE, {}},
      {ISRESWIN, 0, INACTIVE, {}},
      {ISFUNCWIN, 0, RUNNING, {}},
  };
  for (const Case& c : cases) {
    main.reached.clear();
    zv.SIMMODE = c.simmode;
    zv.NEWMODFLG = true;
    // MAGICIDX carries the entry index; with two equations, 1 is the last valid one.
    zv.MAGICIDX = static_cast<std::int16_t>(c.idx);
    main.ui().DISPATCHMODE = c.mode;
    hp.send_message(hp.frame_window(), number("InformChief"), 0, 0);
    EXPECT_EQ(main.reached, c.reached) << int(c.mode) << " " << c.idx;
    // The reset of MAGICIDX to 0 is checked only for the cases outside a run.
    if (c.simmode != RUNNING) {
      EXPECT_EQ(zv.MAGICIDX, 0);
    }
  }
}

TEST_F(MainFrameTest, InformChiefReachesValueAndEquationChanges) {
  define_model(1);
  // State records on entry 0 are what let the value and equation modes reach their handlers.
  zv.ACTMOD.VSTATETAB[0] = GETVSTATEREC(zv.HEAP);
  zv.ACTMOD.EQSTATETAB[0] = GETEQSTATEREC(zv.HEAP);
  main.ui().DISPATCHMODE = ISVALWIN;
  hp.send_message(hp.frame_window(), number("InformChief"), 0, 0);
  main.ui().DISPATCHMODE = ISDGLWIN;
  hp.send_message(hp.frame_window(), number("InformChief"), 0, 0);
  EXPECT_EQ(main.reached, (std::vector<std::string>{"PIFVAL", "PIFDGL"}));
}

// ---- Odds and ends ---------------------------------------------------------------

TEST_F(MainFrameTest, HelpIndexThatCannotOpenSaysSo) {
  hp.set_help_available(false);
  // With help unavailable, the box must quote the help path and contain the code 101.
  main.command(HE_INDEX);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_NE(hp.message_boxes()[0].text.find("/opt/zorvek/help/index.html"), std::string::npos);
  EXPECT_NE(hp.message_boxes()[0].text.find("101"), std::string::npos);
}

TEST_F(MainFrameTest, MouseOverTheFrameShowsItsCursor) {
  main.ui().GCURSOR = platform::CursorShape::HOURGLASS;
  // mouse_move applies GCURSOR, so a changed cursor shows as soon as the mouse moves over the
  // frame.
  main.mouse_move();
  EXPECT_EQ(hp.cursor(), platform::CursorShape::HOURGLASS);
}

TEST_F(MainFrameTest, NewResultRowsRedrawTheResultWindow) {
  struct ResultWindow : platform::DocumentClient {
    std::vector<std::uint16_t> got;
    void paint(platform::Canvas&) override {}
    void message(std::uint16_t msg, std::uintptr_t, std::intptr_t) override { got.push_back(msg); }
  } results;
  // Called before GRESWIN is set, so no message may be sent.
  hp.redraw_results();  // no result window yet: nothing to do
  zv.GRESWIN =
      static_cast<std::uintptr_t>(hp.open_document({"Results", "", 0, 0, 10, 10, {}}, results));
  // The frame sends DrawThem to the window stored in GRESWIN, reached through the session's HOST.
  zv.HOST->redraw_results();
  EXPECT_EQ(results.got, std::vector<std::uint16_t>{number("DrawThem")});
}

}  // namespace
}  // namespace zv::ui

namespace zv::ui {
namespace {

// The real save behind the close question, into a folder of the test's own.
class CloseSavesTest : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Each test gets a fresh folder, which TearDown removes.
    dir_ = testing::unique_temp_folder("zv_close_");
    ASSERT_FALSE(dir_.empty());
    // The plain frame is started, so SAVEMODEL writes a real file.
    start_frame();
    // Defined and modified without define_model: enough for a close to ask whether to save.
    zv.ACTMOD.DEFINED = true;
    zv.PCOND = PMODIFIED;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    FrameTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(CloseSavesTest, YesWritesTheModelFileAndCloses) {
  const std::string path = (dir_ / "PRED.MOD").string();
  zv.MODELNAME = path;
  hp.answer_box(platform::MessageAnswer::YES);
  hp.user_closes_frame();
  EXPECT_FALSE(hp.frame_open());
  EXPECT_TRUE(std::filesystem::exists(path));
  // A non-empty file shows the model was written, not merely created.
  EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST_F(CloseSavesTest, AFileThatCannotBeWrittenKeepsTheProgramOpen) {
  // The parent folder does not exist, so the write fails and the close reports it.
  zv.MODELNAME = (dir_ / "no such folder" / "PRED.MOD").string();
  hp.answer_box(platform::MessageAnswer::YES);
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  ASSERT_EQ(hp.message_boxes().size(), 2u);
  EXPECT_NE(hp.message_boxes()[1].text.find("118"), std::string::npos)
      << hp.message_boxes()[1].text;
  // As with the recorded failure, the box consumes the error and the model stays modified.
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(zv.PCOND, PMODIFIED);
}

}  // namespace
}  // namespace zv::ui
