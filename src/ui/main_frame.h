// TMAIN: the one main window. It owns the menu and its states, binds every menu
// command to its handler, reacts to the registered messages of the function bar
// and the list windows, keeps the title, and decides whether the program may close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "session/zvdata.h"
#include "ui/child_windows.h"
#include "ui/model_text_editor.h"
#include "ui/plot_desk.h"
#include "ui/ui_state.h"

namespace zv::ui {

class TMAIN : public platform::FrameClient {
 public:
  // TMAIN.INIT: registers the fifteen messages and sets cursor and placement.
  // `help_index` is the page Help -> Index opens.
  TMAIN(ZVDATA& zv, platform::Platform& platform, std::string help_index);
  ~TMAIN() override = default;
  TMAIN(const TMAIN&) = delete;
  TMAIN& operator=(const TMAIN&) = delete;

  // Creates the frame with the menu "UIO", applies the menu states and appends the
  // recent models; false when the window system could not create it.
  bool SETUPWINDOW();

  // ---- platform::FrameClient ----
  void command(int id) override;
  void message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
    DEFWNDPROC(msg, wparam, lparam);
  }
  bool can_close() override { return CANCLOSE(); }
  void destroyed() override { DONE(); }
  void mouse_move() override { CHECKMOUSE(); }
  void redraw_results() override;

  // The registered-message reactions, in the order the frame tests them.
  void DEFWNDPROC(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam);
  // May the frame close now? Refuses during a run; asks to save a modified model.
  virtual bool CANCLOSE();
  // End of the program: the configuration is written.
  virtual void DONE();
  // Applies every pending menu request.
  virtual void CHECKMENUITEMS();
  // Title: GHEADER - [model file in lower case].
  void UPDATEHEADER();
  // Shows the frame's cursor GCURSOR.
  void CHECKMOUSE();

  // Asks whether to save a modified model (`german` is the question's German
  // text); false when the command must end (Cancel, or saving failed).
  bool ask_to_save_model(std::string_view german);

  UISTATE& ui() { return ui_; }
  const UISTATE& ui() const { return ui_; }
  ZVDATA& zv() { return zv_; }
  platform::Platform& platform() { return platform_; }
  CHILDWINDOWS& children() { return children_; }
  PlotDesk& plots() { return plots_; }

  // Loads the model file `path` as Load does once its file dialog has named it
  // (a model given on the command line or by the file manager).
  void open_model(const std::string& path);

  // Opens every list window the model's WINTAB saved as shown.
  virtual void OPENCHILDREN();
  // Asks every shown list window to store its placement in WINTAB (before saving).
  virtual void RECTIFY();

  // Rebuilds the active model from the readable TEXT (UTF-8) as Load builds it from
  // a file, shows Load's message for a mistake and then leaves the model as it was.
  TextApplyOutcome apply_model_text(std::string_view text);
  ModelTextEditor& text_editor() { return text_editor_; }

  // ---- Command handlers, bound to command ids by the command table ----
  virtual void WMODCOPY();    // 101
  virtual void WCHARTCOPY();  // 102
  virtual void WSIMCOPY();    // 103
  virtual void MMODNEW();     // 201
  virtual void MMODLOAD();    // 202
  virtual void MMODCHGN();    // 203
  virtual void MMODSAVE();    // 204
  virtual void MMODSAVEAS();  // 205
  virtual void MMODWRITE();   // 206
  virtual void MXQUIT();      // 207
  virtual void MMODOLD1();    // 208
  virtual void MMODOLD2();    // 209
  virtual void MMODOLD3();    // 210
  virtual void MMODOLD4();    // 211
  virtual void MMODTEXT();    // 212
  virtual void PSYSCOND();    // 301
  virtual void PIFVAL();      // 302
  virtual void PIFDGL();      // 303
  virtual void PIFCHECK();    // 304
  virtual void SSIMOPT();     // 401
  virtual void SSIMGO();      // 402
  virtual void CCHSAVE();     // 501
  virtual void CCHDEL();      // 502
  virtual void CCHINFO();     // 503
  virtual void CCHPLOT();     // 504
  virtual void RRANGE();      // 601
  virtual void RNORM();       // 602
  virtual void RCHANGE();     // 603
  virtual void RSTOP();       // 604
  virtual void RCLASSIC();    // 605
  virtual void RSTATS();      // 606
  virtual void HELPBAS();     // 701
  virtual void INFOPROC();    // 702
  virtual void WOPENFUNC();   // 801
  virtual void WOPENSVAL();   // 802
  virtual void WOPENCOND();   // 803
  virtual void WOPENVAL();    // 804
  virtual void WOPENDGL();    // 805
  virtual void WOPENRES();    // 806
  virtual void SHOWTOOL();    // 807
  virtual void WOPTIMIZE();   // 808

 protected:
  // Reactions that lie with other windows and dialogs.
  virtual void DOSIMABORT();      // the interrupt dialog ("ValueChange")
  virtual void MODELKERNEL();     // edit the model at equation MAGICIDX
  virtual void SVALCHANGE();      // edit the start values from variable MAGICIDX
  virtual void UPDATECHILDREN();  // repaint the list windows from the model
  // Writes the active model to `name`; leaves GERROR set on failure.
  virtual void SAVEMODEL(const FILENAMETYPE& name);

 private:
  void register_messages();
  void append_recent_models();
  void inform_chief();

  ZVDATA& zv_;
  platform::Platform& platform_;
  UISTATE ui_;
  std::string help_index_;
  CHILDWINDOWS children_;
  PlotDesk plots_{zv_, platform_};
  ModelTextEditor text_editor_{*this};
};

}  // namespace zv::ui
