// The start values dialog "START VALUES": steps through the variables of the
// model being built (*DPTR) and takes a plain number, a parameter loop or a
// random value for each state variable and parameter. Functions and
// substitutions show "endogen"; their values are computed afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Control ids of "START VALUES".
inline constexpr int SV_NAME = 102;
inline constexpr int SV_VALUE = 103;
inline constexpr int SV_NEXT = 104;
inline constexpr int SV_PREVIOUS = 105;
inline constexpr int SV_END = 106;
inline constexpr int SV_NUMBER = 109;

// What CHECKVALMODE made of the typed text.
enum class ValueMode : std::uint8_t { NUMBER = 0, RANDOM = 1, LOOP = 2, REFUSED = 3 };

// The template "START VALUES" as the resources list it.
platform::DialogTemplate start_values_template();

// The dialog procedure; starts at variable MAGICIDX of *zv.DPTR.
class STARTVALDIALOG : public platform::DialogProcedure {
 public:
  explicit STARTVALDIALOG(ZVDATA& zv) : zv_(zv) {}
  ~STARTVALDIALOG() override;
  STARTVALDIALOG(const STARTVALDIALOG&) = delete;
  STARTVALDIALOG& operator=(const STARTVALDIALOG&) = delete;

  void initialise(platform::DialogHandle& dlg) override;
  void command(platform::DialogHandle& dlg, int id, platform::Notification what) override;

 private:
  MODDESCR& model() { return *zv_.DPTR; }
  bool endogenous(int i) const;
  void OUTNUM(platform::DialogHandle& dlg, int n);
  void OUTVAL(platform::DialogHandle& dlg, const DIGDOUBLE& D);
  // Field 103 shows variable i: loop, random text, value or "endogen".
  void show_value(platform::DialogHandle& dlg, int i);
  // Classifies and checks the typed text; a refusal has shown its message.
  ValueMode CHECKVALMODE(std::string_view typed);
  // Reads field 103 for variable I into V; the mode tells what it was.
  void GETVAL(platform::DialogHandle& dlg, DIGDOUBLE& V, int I);
  // Stores the value of the current variable and moves by STEP.
  void FILLVAL(platform::DialogHandle& dlg, int STEP);
  // Drops variable i's random descriptor, releasing it unless the active model holds it.
  void release_random(int i);
  void drop_new_random();
  void refresh_name(platform::DialogHandle& dlg);

  ZVDATA& zv_;
  std::int16_t ACTINDEX = 0;
  bool LTOGGLE = false;
  ValueMode mode_ = ValueMode::NUMBER;
  RANDDESCRPTR new_random_ = nullptr;  // read by CHECKVALMODE, not yet given to a variable
};

// Runs "START VALUES" modally; true when ended with End.
bool DOSTARTVAL(ZVDATA& zv, platform::Platform& platform);

}  // namespace zv::ui
