// The model definition dialog "NEW MODEL": the user types the model's name and
// its equations one at a time; End compiles and checks the whole list into the
// model being built (*DPTR) and refuses it, with the equation shown, on any fault.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Control ids of "NEW MODEL".
inline constexpr int NM_NAME = 102;
inline constexpr int NM_EQUATION = 104;
inline constexpr int NM_INSERT = 105;
inline constexpr int NM_END = 106;
inline constexpr int NM_PREVIOUS = 109;
inline constexpr int NM_NEXT = 110;
inline constexpr int NM_CANCEL = 111;
inline constexpr int NM_NUMBER = 113;
inline constexpr int NM_DELETE = 114;

// End codes of the dialog.
inline constexpr int MODEL_ACCEPTED = 0;
inline constexpr int MODEL_CANCELLED = 1;
inline constexpr int MODEL_EMPTY = 2;

// The template "NEW MODEL" as the resources list it.
platform::DialogTemplate new_model_template();

// The dialog procedure. Edits zv.DPTR->DGLTAB and MNAME; NEWMODFLG tells a new
// model from a change, MAGICIDX the equation shown first.
class NEWMODDIALOG : public platform::DialogProcedure {
 public:
  explicit NEWMODDIALOG(ZVDATA& zv) : zv_(zv) {}
  void initialise(platform::DialogHandle& dlg) override;
  void command(platform::DialogHandle& dlg, int id, platform::Notification what) override;

  // Index of the first equation whose result an earlier one already defines, or 0.
  std::int16_t CHECKRESVARS() const;

 private:
  MODDESCR& model() { return *zv_.DPTR; }
  void OUTNUM(platform::DialogHandle& dlg, int n);
  // DGLTAB[ACTINDEX] := field 104 without blanks at either end.
  void store(platform::DialogHandle& dlg);
  // Shows equation ACTINDEX with its number and puts the focus on it.
  void show_current(platform::DialogHandle& dlg);
  void previous(platform::DialogHandle& dlg);
  void next(platform::DialogHandle& dlg);
  void insert(platform::DialogHandle& dlg);
  void remove(platform::DialogHandle& dlg);
  void end(platform::DialogHandle& dlg);
  // Compiles DGLTAB[0..MAXINDEX]; false (equation shown, message given) on a fault.
  bool compile_all(platform::DialogHandle& dlg);
  // Releases the compiled equations of this dialog's attempts (not the active model's).
  void release_compiled();
  // Shows the fault of equation i and keeps the dialog on it.
  void refuse_at(platform::DialogHandle& dlg, int i, MSGCODE code, std::string_view extra);

  ZVDATA& zv_;
  std::int16_t ACTINDEX = 0;
  std::int16_t MAXINDEX = 0;
};

// Runs "NEW MODEL" modally; the dialog's end code: 0 accepted, non-zero cancelled.
int DOMODEL(ZVDATA& zv, platform::Platform& platform);

// The result name an equation text defines ("X." gives "X"); empty when it has none.
std::string_view equation_result_name(std::string_view text);

}  // namespace zv::ui
