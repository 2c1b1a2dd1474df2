// Model > Edit as Text on the headless window system: the editor shows the model
// in the readable form, Apply rebuilds it as Load does, a mistake marks its line
// and leaves the model as it was, Save applies and writes the model's own format.
#include "ui/model_text_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/configuration.h"
#include "files/readable_model.h"
#include "frame_fixture.h"
#include "temp_folder.h"
#include "ui/command_ids.h"
#include "ui/file_dialog.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;
using platform::NO_WINDOW;
using platform::WindowId;

// The line numbers decay_with uses: 4 is "x. = -k*x", 5 is "y = 2*x", 9 is "k = 0.5", 12 is "end =
// 5", and 10 and 13 are blank.
constexpr const char* kDecay =
    "model: decay\n"
    "\n"
    "equations:\n"
    "  x. = -k*x\n"
    "  y = 2*x\n"
    "\n"
    "values:\n"
    "  x = 1.0\n"
    "  k = 0.5\n"
    "\n"
    "options:\n"
    "  end = 5\n"
    "\n"
    "record: x\n";

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// kDecay with line `line` (from 1) replaced by `text`.
std::string decay_with(int line, const std::string& text) {
  std::istringstream in(kDecay);
  std::string out, l;
  // getline drops each newline, so one is put back after every line. A replacement containing "\n"
  // adds lines: decay_with(5, "  y = 3*x\n  z = x + k") gives 15 lines. When no line matches, the
  // result equals kDecay.
  for (int k = 1; std::getline(in, l); ++k) out += (k == line ? text : l) + "\n";
  return out;
}

class ModelTextEditorTest : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    root_ = testing::unique_temp_folder("zv_textedit_");
    ASSERT_FALSE(root_.empty());
    start_frame();
  }
  void TearDown() override {
    fs::remove_all(root_);
    FrameTest::TearDown();
  }
  std::string at(const char* name) const { return (root_ / name).string(); }
  // Loads `text` from the file `name` as the active model.
  void load_text(const char* name, const std::string& text) {
    std::ofstream(root_ / name, std::ios::binary) << text;
    frame.open_model(at(name));
    // Both checks abort the test if loading failed or showed a message.
    ASSERT_TRUE(zv.ACTMOD.DEFINED);
    ASSERT_EQ(hp.message_boxes().size(), 0u);
  }
  // Model > Edit as Text; the editor window it opened.
  WindowId open_editor() {
    // Fails the test unless the menu item opened a window that the headless editors know as open.
    EXPECT_TRUE(hp.choose_menu(MO_TEXT));
    const WindowId id = frame.text_editor().window();
    EXPECT_NE(id, NO_WINDOW);
    EXPECT_TRUE(editors().editor_open(id));
    return id;
  }
  platform::headless::HeadlessTextEditors& editors() { return hp.editors(); }
  std::string equations() const {
    std::string out;
    // Each equation is followed by ';', so the full list can be compared as one string such as "x.
    // = -k*x;y = 2*x;".
    for (int i = 0; i < zv.ACTMOD.equation_count(); ++i) out += zv.ACTMOD.DGLTAB[i].str() + ";";
    return out;
  }
  std::string title(WindowId id) { return editors().editor_title(id); }
  // The start value of variable `name` in the active model; NaN when there is none.
  double value_of(const char* name) const {
    for (int i = 0; i < zv.ACTMOD.NOFVAR; ++i)
      if (zv.ACTMOD.VDESCR[i].NAME.view() == name) return zv.ACTMOD.SVECTOR[i];
    // NaN never compares equal, so a check on a variable that is missing fails.
    return std::nan("");
  }

  fs::path root_;
};

// The editor opens on readable_model_text of the model, and its title names the file. Any typed
// change adds " *"; undo back to the loaded text removes it, and redo adds it again. Choosing the
// menu item again reuses the one window and raises it once more.
TEST_F(ModelTextEditorTest, OpensOnTheModelInTheReadableFormAndTheTitleShowsChanges) {
  load_text("decay.zvm", kDecay);
  const WindowId id = open_editor();
  std::vector<std::string> notes;
  EXPECT_EQ(editors().editor_text(id), readable_model_text(zv, notes));
  EXPECT_NE(editors().editor_text(id).find("  x. = -k*x\n"), std::string::npos);
  const std::string clean = "Model Text - [" + at("decay.zvm") + "]";
  EXPECT_EQ(title(id), clean);
  editors().type(id, decay_with(9, "  k = 0.25"));
  EXPECT_EQ(title(id), clean + " *");
  editors().undo(id);
  EXPECT_EQ(title(id), clean);
  editors().redo(id);
  EXPECT_EQ(title(id), clean + " *");
  // Choosing the menu item again brings the same window forward.
  const int raised = editors().editor(id)->raised;
  ASSERT_TRUE(hp.choose_menu(MO_TEXT));
  EXPECT_EQ(frame.text_editor().window(), id);
  EXPECT_EQ(editors().editors().size(), 1u);
  EXPECT_EQ(editors().editor(id)->raised, raised + 1);
}

TEST_F(ModelTextEditorTest, ApplyRebuildsTheModelAndKeepsTheTextAsTyped) {
  load_text("decay.zvm", kDecay);
  // W_FUNC opens the one document window whose repaint count is read before Apply.
  ASSERT_TRUE(hp.choose_menu(W_FUNC));
  const WindowId id = open_editor();
  const auto& docs = hp.documents();
  ASSERT_EQ(docs.size(), 1u);
  const int painted = docs.begin()->second.invalidations;
  // Comments and an added equation are typed. Apply must accept them and keep the editor text
  // exactly as typed, comments included.
  const std::string typed =
      "# with a comment\n" + decay_with(5, "  y = 3*x\n  z = x + k") + "  # and another\n";
  editors().type(id, typed);
  editors().choose_apply(id);
  EXPECT_EQ(hp.message_boxes().size(), 0u);
  EXPECT_EQ(equations(), "x. = -k*x;y = 3*x;z = x + k;");
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  EXPECT_EQ(zv.MODELNAME.str(), at("decay.zvm"));
  EXPECT_EQ(editors().editor_text(id), typed);
  // After Apply the editor is no longer modified, but the title keeps " *" because the model
  // itself is not yet saved.
  EXPECT_FALSE(editors().editor_modified(id));
  // The text is applied but the model is not saved yet.
  EXPECT_EQ(title(id), "Model Text - [" + at("decay.zvm") + "] *");
  // A higher invalidation count than before shows the document window was repainted after Apply.
  EXPECT_GT(hp.documents().begin()->second.invalidations, painted);
  EXPECT_TRUE(hp.item_enabled(SI_GO));
}

TEST_F(ModelTextEditorTest, AMistakeMarksItsLineShowsLoadsMessageAndLeavesTheModel) {
  struct Case {
    int line;
    std::string text;
    std::string says;
  };
  const std::vector<Case> cases = {
      {12, "  ends = 5", "unknown option name"},
      {4, "  x. = -k*x)", "Error"},
      {10, "  k = 0.5\n  hnt = 0.5", "a value for a name the equations do not use: hnt"},
      {13, "  end = 5\n  end = 6", "given twice (first in line 12): end"},
  };
  load_text("decay.zvm", kDecay);
  const std::string before = equations();
  const WindowId id = open_editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string bad = decay_with(c.line, c.text);
    // What Load shows for the same text in a file.
    std::ofstream(root_ / "bad.zvm", std::ios::binary) << bad;
    const std::size_t boxes = hp.message_boxes().size();
    frame.open_model(at("bad.zvm"));
    ASSERT_EQ(hp.message_boxes().size(), boxes + 1);
    std::string from_load = hp.message_boxes().back().text;
    // Every "path:" prefix is removed, because the message compared from Apply must equal Load's
    // message without the file name.
    for (std::size_t p; (p = from_load.find(at("bad.zvm") + ":")) != std::string::npos;)
      from_load.erase(p, at("bad.zvm").size() + 1);
    ASSERT_EQ(equations(), before);

    // Start must stay off after a failed Apply; this flag is checked again below.
    zv.GNOSIMUL = true;  // a model whose policy does not check keeps Start off
    const std::string name = zv.MODELNAME.str();
    const PCONDTYPE saved = zv.PCOND;
    editors().type(id, bad);
    editors().choose_apply(id);
    ASSERT_EQ(hp.message_boxes().size(), boxes + 2);
    const std::string shown = hp.message_boxes().back().text;
    EXPECT_EQ(shown, from_load);
    EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
    int line = 0, column = 0;
    // The fault text after '\r' starts with "line:column:", which fault_line_place reads. The
    // editor must mark that place, and its line must be the case's line.
    const std::size_t fault = shown.find('\r');
    ASSERT_NE(fault, std::string::npos);
    ASSERT_TRUE(fault_line_place(std::string_view(shown).substr(fault + 1), line, column));
    EXPECT_EQ(editors().editor(id)->marked_line, line);
    EXPECT_EQ(editors().editor(id)->marked_column, column);
    EXPECT_EQ(line, c.line);
    // The model, its name, its saved state and Start stay as they were.
    EXPECT_EQ(equations(), before);
    EXPECT_EQ(zv.MODELNAME.str(), name);
    EXPECT_EQ(zv.PCOND, saved);
    EXPECT_TRUE(zv.GNOSIMUL);
    EXPECT_TRUE(editors().editor_modified(id));
    EXPECT_EQ(editors().editor_text(id), bad);
    zv.GNOSIMUL = false;
  }
}

TEST_F(ModelTextEditorTest, SaveAppliesAndWritesTheFormatOfTheModelsFile) {
  // For each format, Save As first gives the model its file. The editor's Save then applies the
  // text and writes that file's format, without any message. It sets PCOND to PUNDEFINED, clears
  // the editor's modified state and drops " *" from the title. Reloading the file gives k = 0.25.
  for (const char* name : {"decay.zvm", "decay.MOD"}) {
    SCOPED_TRACE(name);
    std::ofstream(root_ / "source.zvm", std::ios::binary) << kDecay;
    frame.open_model(at("source.zvm"));
    // Save As gives the model its file; the dialog's type follows the extension typed.
    hp.on_dialog("FILEIO", [&](platform::headless::HeadlessDialog& d) {
      d.type(FD_NAME, at(name));
      d.click(platform::IDOK);
    });
    ASSERT_TRUE(hp.choose_menu(MO_SAVEAS));
    ASSERT_EQ(zv.MODELNAME.str(), at(name));
    const WindowId id = open_editor();
    editors().type(id, decay_with(9, "  k = 0.25"));
    editors().choose_save(id);
    EXPECT_EQ(hp.message_boxes().size(), 0u);
    const std::string written = file_text(root_ / name);
    EXPECT_EQ(looks_readable(written), is_readable_model_name(name)) << written;
    EXPECT_NE(written.find("0.25"), std::string::npos) << written;
    EXPECT_EQ(zv.PCOND, PUNDEFINED);
    EXPECT_FALSE(editors().editor_modified(id));
    EXPECT_EQ(title(id), "Model Text - [" + at(name) + "]");
    // Loaded again, the file gives the model saved.
    frame.open_model(at(name));
    EXPECT_EQ(equations(), "x. = -k*x;y = 2*x;");
    EXPECT_EQ(value_of("k"), 0.25);
    // The editor is closed so the next round starts without one.
    editors().close_editor(id);
  }
}

TEST_F(ModelTextEditorTest, SaveOfATextWithAMistakeWritesNothing) {
  load_text("decay.zvm", kDecay);
  const WindowId id = open_editor();
  editors().type(id, decay_with(4, "  x. = -k*"));
  editors().choose_save(id);
  EXPECT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(file_text(root_ / "decay.zvm"), kDecay);
  EXPECT_TRUE(editors().editor_modified(id));
  EXPECT_EQ(editors().editor(id)->marked_line, 4);
}

TEST_F(ModelTextEditorTest, ClosingWithChangesNotAppliedAsks) {
  struct Case {
    MessageAnswer answer;
    bool closes;
    bool applied;
  };
  // CANCEL keeps the editor open with nothing applied; NO closes it and drops the change; YES
  // applies the change and then closes.
  for (const Case& c :
       {Case{MessageAnswer::CANCEL, false, false}, Case{MessageAnswer::NO, true, false},
        Case{MessageAnswer::YES, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    zv.PCOND = PUNDEFINED;  // no question to save the model before the next load
    const std::size_t boxes = hp.message_boxes().size();
    // The file is written again each round so every round starts from the same model.
    std::ofstream(root_ / "decay.zvm", std::ios::binary) << kDecay;
    frame.open_model(at("decay.zvm"));
    const WindowId id = open_editor();
    editors().type(id, decay_with(5, "  y = 4*x"));
    hp.answer_box(c.answer);
    EXPECT_EQ(editors().user_closes(id), c.closes);
    ASSERT_EQ(hp.message_boxes().size(), boxes + 1);
    EXPECT_EQ(hp.message_boxes().back().text, "Apply the changes to the model text?");
    EXPECT_EQ(editors().editor_open(id), !c.closes);
    EXPECT_EQ(frame.text_editor().is_open(), !c.closes);
    EXPECT_EQ(equations(), c.applied ? "x. = -k*x;y = 4*x;" : "x. = -k*x;y = 2*x;");
    // Only CANCEL leaves the editor open, so it is closed here before the next round.
    if (!c.closes) editors().close_editor(id);
  }
  // A text without changes closes without a question.
  const std::size_t boxes = hp.message_boxes().size();
  // A new editor on the loaded model has no changes, so closing it shows no box.
  const WindowId id = open_editor();
  EXPECT_TRUE(editors().user_closes(id));
  EXPECT_EQ(hp.message_boxes().size(), boxes);
}

TEST_F(ModelTextEditorTest, ClosingTheProgramAsksAboutTextNotApplied) {
  load_text("decay.zvm", kDecay);
  const WindowId id = open_editor();
  editors().type(id, decay_with(5, "  y = 4*x"));
  // Cancelling the question about the unapplied text keeps the program window and the editor open,
  // and the model is unchanged.
  hp.answer_box(MessageAnswer::CANCEL);
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  EXPECT_TRUE(editors().editor_open(id));
  EXPECT_EQ(equations(), "x. = -k*x;y = 2*x;");
}

// While the editor has no changes of its own, loading another model replaces its text and title.
// Once text has been typed, neither a later load nor activating the window replaces it. The title
// then names the newly loaded file and keeps " *".
TEST_F(ModelTextEditorTest, AModelChangedElsewhereShowsInATextWithoutChangesOfItsOwn) {
  load_text("decay.zvm", kDecay);
  const WindowId id = open_editor();
  std::ofstream(root_ / "other.zvm", std::ios::binary) << decay_with(5, "  y = 7*x");
  frame.open_model(at("other.zvm"));
  EXPECT_NE(editors().editor_text(id).find("y = 7*x"), std::string::npos);
  EXPECT_EQ(title(id), "Model Text - [" + at("other.zvm") + "]");
  // Text being edited is kept; the window's activation does not replace it either.
  editors().type(id, decay_with(5, "  y = 8*x"));
  frame.open_model(at("decay.zvm"));
  editors().activate(id);
  EXPECT_EQ(editors().editor_text(id), decay_with(5, "  y = 8*x"));
  EXPECT_EQ(title(id), "Model Text - [" + at("decay.zvm") + "] *");
}

// Without a model the editor starts on a text containing an "equations:" section. Applying kDecay
// defines the model under NEWMODELNAME and enables Save, Save As, Change and Start.
TEST_F(ModelTextEditorTest, WithoutAModelTheTextWrittenBecomesTheModel) {
  ASSERT_FALSE(zv.ACTMOD.DEFINED);
  const WindowId id = open_editor();
  EXPECT_NE(editors().editor_text(id).find("equations:"), std::string::npos);
  editors().type(id, kDecay);
  editors().choose_apply(id);
  EXPECT_EQ(hp.message_boxes().size(), 0u);
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(equations(), "x. = -k*x;y = 2*x;");
  EXPECT_EQ(zv.MODELNAME.view(), NEWMODELNAME);
  for (int item : {MO_SAVE, MO_SAVEAS, MO_CHANGE, SI_GO})
    EXPECT_TRUE(hp.item_enabled(item)) << item;
}

TEST_F(ModelTextEditorTest, ApplyDuringARunIsRefused) {
  load_text("decay.zvm", kDecay);
  const WindowId id = open_editor();
  editors().type(id, decay_with(5, "  y = 4*x"));
  const SIMMODETYPE mode = zv.SIMMODE;
  // The mode is set to RUNNING only around Apply and restored right after. The refusal must show
  // one message naming Stop Simulation and leave the model and the editor's changes as they were.
  zv.SIMMODE = RUNNING;
  editors().choose_apply(id);
  zv.SIMMODE = mode;
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_NE(hp.message_boxes()[0].text.find("Stop Simulation"), std::string::npos);
  EXPECT_EQ(equations(), "x. = -k*x;y = 2*x;");
  EXPECT_TRUE(editors().editor_modified(id));
}

// Only a "line:column:" at the very start is read. A leading file name, a missing column, a
// missing colon after the column, or an empty text returns false, and line and column stay zero.
TEST(FaultLinePlace, ReadsTheLineAndColumnAtTheStartOnly) {
  struct Case {
    const char* fault;
    bool found;
    int line, column;
  };
  const Case cases[] = {
      {"4:12: Lexical-Scan Error 47: invalid end", true, 4, 12},
      {"13:3: Error 117: given twice", true, 13, 3},
      {"m.zvm:4:12: Error", false, 0, 0},
      {"4: Error", false, 0, 0},
      {"4:12", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    int line = 0, column = 0;
    EXPECT_EQ(fault_line_place(c.fault, line, column), c.found);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(column, c.column);
  }
}

// The flag for text not yet saved adds " *" after the bracketed file name, in either language.
TEST(ModelTextTitle, NamesTheFileInEitherLanguageAndMarksWhatIsNotSaved) {
  EXPECT_EQ(model_text_title(ENGLISH, "/m/a.zvm", false), "Model Text - [/m/a.zvm]");
  EXPECT_EQ(model_text_title(GERMAN, "/m/a.zvm", true), "Modelltext - [/m/a.zvm] *");
}

}  // namespace
}  // namespace zv::ui
