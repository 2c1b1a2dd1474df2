/*
 * Routes menu commands and the frame's registered messages to their handlers, and decides whether
 * the program may close. The constructor registers the messages into ui_ before anything can
 * arrive, because DEFWNDPROC and TCHILD::message both compare incoming numbers against those
 * fields. A command id is looked up in kCommands. Several messages (Start, ModOpen, ModSave,
 * CheckMod, ZVHelp, SimCopy, InformChief) are turned into those same commands. Closing by the
 * frame or by Quit goes through ask_to_save_model; CANCLOSE first refuses during a run and lets
 * the text editor object.
 */
#include "ui/main_frame.h"

#include <utility>

#include "files/configuration.h"
#include "files/model_file.h"
#include "session/display_strings.h"
#include "session/messages.h"
#include "ui/command_ids.h"
#include "ui/dialog_runner.h"
#include "ui/main_menu.h"
#include "ui/menu_state.h"
#include "ui/model_file_format.h"
#include "ui/window_title.h"

namespace zv::ui {
namespace {

// Pairs a command id with a member handler; command() scans the table in order and the first
// matching id wins.
struct CommandBinding {
  int id;
  void (TMAIN::*handler)();
};

// Every menu command and the handler it reaches.
constexpr CommandBinding kCommands[] = {
    {CO_MOD, &TMAIN::WMODCOPY},     {CO_CHART, &TMAIN::WCHARTCOPY},  {CO_SIM, &TMAIN::WSIMCOPY},
    {MO_NEW, &TMAIN::MMODNEW},      {MO_LOAD, &TMAIN::MMODLOAD},     {MO_CHANGE, &TMAIN::MMODCHGN},
    {MO_SAVE, &TMAIN::MMODSAVE},    {MO_SAVEAS, &TMAIN::MMODSAVEAS}, {MO_WRITE, &TMAIN::MMODWRITE},
    {MO_QUIT, &TMAIN::MXQUIT},      {MO_OLD1, &TMAIN::MMODOLD1},     {MO_OLD2, &TMAIN::MMODOLD2},
    {MO_OLD3, &TMAIN::MMODOLD3},    {MO_OLD4, &TMAIN::MMODOLD4},     {IF_COND, &TMAIN::PSYSCOND},
    {IF_VAL, &TMAIN::PIFVAL},       {IF_DGL, &TMAIN::PIFDGL},        {IF_CHECK, &TMAIN::PIFCHECK},
    {SI_OPTIONS, &TMAIN::SSIMOPT},  {SI_GO, &TMAIN::SSIMGO},         {CH_SAVE, &TMAIN::CCHSAVE},
    {CH_DEL, &TMAIN::CCHDEL},       {CH_INFO, &TMAIN::CCHINFO},      {RU_RANGE, &TMAIN::RRANGE},
    {RU_RELATIV, &TMAIN::RNORM},    {RU_CHVAL, &TMAIN::RCHANGE},     {RU_STOP, &TMAIN::RSTOP},
    {RU_CLASSIC, &TMAIN::RCLASSIC}, {RU_STATS, &TMAIN::RSTATS},      {HE_INDEX, &TMAIN::HELPBAS},
    {HE_INFO, &TMAIN::INFOPROC},    {W_FUNC, &TMAIN::WOPENFUNC},     {W_SVAL, &TMAIN::WOPENSVAL},
    {W_COND, &TMAIN::WOPENCOND},    {W_VAL, &TMAIN::WOPENVAL},       {W_DGL, &TMAIN::WOPENDGL},
    {W_RES, &TMAIN::WOPENRES},      {W_TOOL, &TMAIN::SHOWTOOL},      {W_OPT, &TMAIN::WOPTIMIZE},
    {CH_PLOT, &TMAIN::CCHPLOT},     {MO_TEXT, &TMAIN::MMODTEXT},
};

// State "active" or "click-active" of the window system's activation message.
bool activates(std::uintptr_t wparam) { return wparam == 1 || wparam == 2; }

}  // namespace

TMAIN::TMAIN(ZVDATA& zv, platform::Platform& platform, std::string help_index)
    : zv_(zv), platform_(platform), help_index_(std::move(help_index)) {
  // Done here rather than in SETUPWINDOW so that the ui_ message fields hold their numbers before
  // the frame exists and any message is compared.
  register_messages();
  ui_.GCURSOR = platform::CursorShape::ARROW;
}

void TMAIN::register_messages() {
  ui_.WM_INFORMPOP = platform_.register_message("InformChief");
  ui_.WM_DRAWRESULTS = platform_.register_message("DrawThem");
  ui_.WM_START = platform_.register_message("Start");
  ui_.WM_QUICKSTOP = platform_.register_message("QuickStop");
  ui_.WM_VALCHANGE = platform_.register_message("ValueChange");
  ui_.WM_COPYSIM = platform_.register_message("SimCopy");
  ui_.WM_MODOPEN = platform_.register_message("ModOpen");
  ui_.WM_MODSAVE = platform_.register_message("ModSave");
  ui_.WM_CHECK = platform_.register_message("CheckMod");
  ui_.WM_HELP = platform_.register_message("ZVHelp");
  ui_.WM_RECTIFY = platform_.register_message("Rectify");
  ui_.WM_OPTIMIZE = platform_.register_message("Optimize");
  ui_.WM_MENUACTIV = platform_.register_message("MenuActiv");
  ui_.WM_BEBLUE = platform_.register_message("BeBlue");
  ui_.WM_FUNCCLOSE = platform_.register_message("FuncClose");
}

bool TMAIN::SETUPWINDOW() {
  platform::FrameDesc desc;
  desc.title = "Zorvek 1.6";
  desc.class_name = "ZorvekClass";
  desc.icon = "Full";
  desc.menu = UIO_MENU();
  desc.window_menu_popup = WINDOW_MENU_POPUP;
  desc.x = 20;
  desc.y = 20;
  desc.w = 600;
  desc.h = 450;
  // On failure nothing else is set up: menu states, recent models and GWINDOW stay untouched.
  if (!platform_.create_frame(desc, *this)) return false;
  CHECKMENUITEMS();
  append_recent_models();
  ui_.GWINDOW = platform_.frame_window();
  return true;
}

// Adds a separator (empty label, id 0), then one item per non-empty OLDMOD slot from 0 up to
// GOLDMOD, capped at MAXOLD. Slot k gets id MO_OLD1 + k, so slot 2 gives 210 and MMODOLD3, and a
// skipped empty slot keeps later ids unchanged. A negative GOLDMOD adds not even the separator.
void TMAIN::append_recent_models() {
  if (zv_.GOLDMOD < 0) return;
  platform_.append_menu_item(MODEL_MENU_POPUP, 0, "");
  for (int k = 0; k <= zv_.GOLDMOD && k <= MAXOLD; ++k)
    if (!zv_.OLDMOD[k].empty())
      platform_.append_menu_item(MODEL_MENU_POPUP, MO_OLD1 + k, zv_.OLDMOD[k].view());
}

void TMAIN::command(int id) {
  for (const CommandBinding& b : kCommands)
    if (b.id == id) {
      (this->*b.handler)();
      // An id that is in no binding is ignored.
      return;
    }
}

void TMAIN::DEFWNDPROC(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  (void)lparam;
  if (msg == ui_.WM_QUICKSTOP) {
    zv_.SIMMODE = USERSTOP;
  } else if (msg == ui_.WM_START) {
    // A start request is dropped while GNOSIMUL is set.
    if (!zv_.GNOSIMUL) command(SI_GO);
  } else if (msg == ui_.WM_VALCHANGE) {
    DOSIMABORT();
  } else if (msg == ui_.WM_COPYSIM) {
    command(CO_SIM);
  } else if (msg == ui_.WM_MODOPEN) {
    command(MO_LOAD);
  } else if (msg == ui_.WM_MODSAVE) {
    command(MO_SAVE);
  } else if (msg == ui_.WM_CHECK) {
    command(IF_CHECK);
  } else if (msg == ui_.WM_MENUACTIV) {
    // A list window's CANCLOSE stores W_FUNC plus its kind in GMIDX before sending MenuActiv, so
    // this re-enables that window's Window menu item.
    ui_.GITEM = NOWACTIV;
    ITEMONOFF(platform_, ui_.GITEM, ui_.GMIDX);
  } else if (msg == ui_.WM_HELP) {
    command(HE_INDEX);
  } else if (msg == ui_.WM_BEBLUE) {
    platform_.set_caption_active(platform_.frame_window(), true);
  } else if (msg == ui_.WM_FUNCCLOSE) {
    ITEMMARK(platform_, false, W_TOOL);
  } else if (msg == platform::WM_ACTIVATE) {
    // Only activation states 1 and 2 qualify; on deactivation the tool window's caption is left as
    // it is.
    if (activates(wparam) && ui_.GTOOLWIN != platform::NO_WINDOW)
      platform_.set_caption_active(ui_.GTOOLWIN, true);
  } else if (msg == ui_.WM_INFORMPOP) {
    inform_chief();
  }
}

// ACTONCLICK stores the clicked line in MAGICIDX and the window kind in DISPATCHMODE before
// posting InformChief. During a run this returns early and leaves MAGICIDX as it is; otherwise
// MAGICIDX is reset to 0.
void TMAIN::inform_chief() {
  if (zv_.SIMMODE == RUNNING) return;
  const int idx = zv_.MAGICIDX;
  const MODDESCR& m = zv_.ACTMOD;
  switch (ui_.DISPATCHMODE) {
    case ISFUNCWIN:
      if (LASTDGL(m) >= idx) {
        zv_.NEWMODFLG = false;
        MODELKERNEL();
      }
      break;
    case ISSTARTWIN:
      if (idx < m.NOFVAR) {
        SVALCHANGE();
        UPDATECHILDREN();
      }
      break;
    case ISCONDWIN:
      if (HOWMUCHCONDS(m) > idx) command(IF_COND);
      break;
    case ISVALWIN:
      if (HOWMUCHVAL(m) > idx) command(IF_VAL);
      break;
    case ISDGLWIN:
      if (HOWMUCHDGLCHANGE(m) > idx) command(IF_DGL);
      break;
    case ISRESWIN:
      break;
  }
  zv_.MAGICIDX = 0;
}

bool TMAIN::ask_to_save_model(std::string_view german) {
  // An undefined or unmodified model needs no question and the caller proceeds.
  if (!zv_.ACTMOD.DEFINED || zv_.PCOND != PMODIFIED) return true;
  std::string question(zv_.LANGUAGE == GERMAN ? german : std::string_view("Save actual model "));
  question += zv_.MODELNAME.view();
  const platform::MessageAnswer answer =
      show_box(zv_, platform_, question, "Zorvek", platform::MessageIcon::QUESTION,
               platform::MessageButtons::YES_NO_CANCEL);
  if (answer == platform::MessageAnswer::NO) return true;
  // Only YES reaches a save; NO proceeds without one.
  if (answer != platform::MessageAnswer::YES) return false;  // Cancel, or no box at all
  // A model still under the new-model name has no file yet, so Save As asks for one. Whether it
  // wrote the model is read back from PCOND.
  if (zv_.MODELNAME.view() == NEWMODELNAME) {
    // Save As shows its own failures; a model it did not write (cancelled, or
    // the write failed) is still unsaved, so the command must not go on.
    command(MO_SAVEAS);
    // Save As reports its own errors, so any leftover error is cleared, not shown again.
    zv_.GERROR = ERROK;
    return zv_.PCOND != PMODIFIED;
  }
  SAVEMODEL(zv_.MODELNAME);
  if (zv_.GERROR != ERROK) {
    DOMESSAGE(zv_, zv_.GERROR, "", SEVERE);
    zv_.GERROR = ERROK;
    return false;
  }
  // Marks the model as saved, so a later call returns true without asking.
  zv_.PCOND = PUNDEFINED;
  return true;
}

bool TMAIN::CANCLOSE() {
  if (zv_.SIMMODE == RUNNING) {
    show_box(zv_, platform_,
             zv_.LANGUAGE == GERMAN ? "  Beenden Sie erst die Simulation "
                                    : "  Stop Simulation before leaving",
             "Simulation", platform::MessageIcon::EXCLAMATION, platform::MessageButtons::OK);
    return false;
  }
  // Text typed in the editor and not applied is asked about before the model is.
  if (!text_editor_.can_close()) return false;
  return ask_to_save_model("Aktuelles Model speichern ");
}

void TMAIN::MXQUIT() {
  if (!ask_to_save_model("Aktuelles Modell speichern ")) return;
  // With PCOND no longer PMODIFIED, a later ask_to_save_model, such as the one in CANCLOSE,
  // returns without asking again.
  zv_.PCOND = PUNDEFINED;
  ui_.GQUIT = true;
  platform_.close_window(platform_.frame_window());
}

void TMAIN::DONE() {
  // A list that cannot be written is simply not kept; the program still ends.
  WRITECONFIG(zv_);
}

void TMAIN::SAVEMODEL(const FILENAMETYPE& name) { save_model_by_extension(zv_, name.view()); }

void TMAIN::CHECKMENUITEMS() { ui::CHECKMENUITEMS(ui_, platform_, zv_); }

void TMAIN::UPDATEHEADER() {
  platform_.set_title(platform_.frame_window(),
                      window_title(ui_.GHEADER.view(), zv_.MODELNAME.view()));
  text_editor_.model_changed();
}

void TMAIN::CHECKMOUSE() { platform_.set_cursor(ui_.GCURSOR); }

void TMAIN::redraw_results() {
  // GRESWIN is non-zero only between a successful opening of the result window and its CANCLOSE,
  // so the message never goes to a closed window.
  if (zv_.GRESWIN != 0)
    platform_.send_message(static_cast<platform::WindowId>(zv_.GRESWIN), ui_.WM_DRAWRESULTS, 0, 0);
}

void TMAIN::HELPBAS() {
  // A failed help display is reported as a missing file, named by help_index_.
  if (!platform_.show_help(help_index_)) DOMESSAGE(zv_, ERRNOFILE, help_index_, SEVERE);
}

}  // namespace zv::ui
