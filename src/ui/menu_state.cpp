/*
 * Keeps the platform menu in step with the state fields of UISTATE. Three fixed tables pair a
 * pointer to a UISTATE field with a menu id, so a single loop can read, write or apply every item.
 * The request functions only write NOW states and then call CHECKMENUITEMS, which walks
 * kCheckOrder and kWindowItems through ITEMONOFF. SETALLITEMS and direct_switch act on the menu at
 * once for the start and end of a run.
 */
#include "ui/menu_state.h"

#include "session/display_strings.h"
#include "simulation/methods.h"
#include "ui/command_ids.h"

namespace zv::ui {
namespace {

// One menu item: the UISTATE field that holds its state, reached as ui.*var, and the command id it
// switches.
struct ItemVar {
  MENUITEMTYPE UISTATE::*var;
  int id;
};

// CHECKMENUITEMS applies in this order; Copy Model comes twice, as it always has.
constexpr ItemVar kCheckOrder[] = {
    {&UISTATE::MEMODCHANGE, MO_CHANGE}, {&UISTATE::MEMODSAVE, MO_SAVE},
    {&UISTATE::MEMODSAVEAS, MO_SAVEAS}, {&UISTATE::MEMODWRITE, MO_WRITE},
    {&UISTATE::MECOMOD, CO_MOD},        {&UISTATE::MECOCHART, CO_CHART},
    {&UISTATE::MECOSIM, CO_SIM},        {&UISTATE::MESYSCOND, IF_COND},
    {&UISTATE::MEIFVAL, IF_VAL},        {&UISTATE::MEIFDGL, IF_DGL},
    {&UISTATE::MEKONS, IF_CHECK},       {&UISTATE::MESIMGO, SI_GO},
    {&UISTATE::MECHDEL, CH_DEL},        {&UISTATE::MECHSAVE, CH_SAVE},
    {&UISTATE::MECHINFO, CH_INFO},      {&UISTATE::MEHEBAS, HE_INDEX},
    {&UISTATE::MEMODQUIT, MO_QUIT},     {&UISTATE::MESIMOPT, SI_OPTIONS},
    {&UISTATE::MEMODLOAD, MO_LOAD},     {&UISTATE::MEMODNEW, MO_NEW},
    {&UISTATE::MECOMOD, CO_MOD},        {&UISTATE::MERUSTOP, RU_STOP},
    {&UISTATE::MERUCHVAL, RU_CHVAL},    {&UISTATE::MERURANGE, RU_RANGE},
};

// The list-window items, which CHECKMENUITEMS applies last, after the marks.
constexpr ItemVar kWindowItems[] = {
    {&UISTATE::MEWFUNC, W_FUNC}, {&UISTATE::MEWSTART, W_SVAL}, {&UISTATE::MEWRES, W_RES},
    {&UISTATE::MEWCOND, W_COND}, {&UISTATE::MEWVAL, W_VAL},    {&UISTATE::MEWDGL, W_DGL},
};

// SETALLITEMS switches these, in this order, before the recent models and Help.
constexpr ItemVar kRunSwitched[] = {
    {&UISTATE::MEMODNEW, MO_NEW},       {&UISTATE::MEMODLOAD, MO_LOAD},
    {&UISTATE::MEMODCHANGE, MO_CHANGE}, {&UISTATE::MEMODSAVE, MO_SAVE},
    {&UISTATE::MEMODWRITE, MO_WRITE},   {&UISTATE::MEMODSAVEAS, MO_SAVEAS},
    {&UISTATE::MECOMOD, CO_MOD},        {&UISTATE::MECOCHART, CO_CHART},
    {&UISTATE::MECOSIM, CO_SIM},        {&UISTATE::MESYSCOND, IF_COND},
    {&UISTATE::MEIFVAL, IF_VAL},        {&UISTATE::MEIFDGL, IF_DGL},
    {&UISTATE::MEKONS, IF_CHECK},       {&UISTATE::MESIMOPT, SI_OPTIONS},
    {&UISTATE::MESIMGO, SI_GO},         {&UISTATE::MECHDEL, CH_DEL},
    {&UISTATE::MECHINFO, CH_INFO},      {&UISTATE::MECHSAVE, CH_SAVE},
    {&UISTATE::MEMODQUIT, MO_QUIT},     {&UISTATE::MERUSTATS, RU_STATS},
};

// Turns an applied state into a request to enable.
void request_on(MENUITEMTYPE& item) {
  // Only a settled disabled item is turned into a request; an item that is active or already
  // pending keeps its state.
  if (item == ISDISABLED) item = NOWACTIV;
}

// Returns the index of the first empty slot of CONDTAB, scanning 0..MAXCOND. Example: slots 0 and
// 1 filled and 2 empty gives 2, while an empty slot 0 gives 0. With no gap it returns MAXCOND + 1.
int first_empty_condition_slot(const MODDESCR& m) {
  for (int i = 0; i <= MAXCOND; ++i)
    if (!m.CONDTAB[i]) return i;
  return MAXCOND + 1;
}

}  // namespace

// Only the two NOW states reach the platform. Each one is settled into its IS counterpart, so a
// second call with the same field does nothing.
void ITEMONOFF(platform::Platform& platform, MENUITEMTYPE& ITEM, int ID) {
  if (ITEM == NOWACTIV) {
    ITEM = ISACTIV;
    platform.enable_menu_item(ID, true);
  } else if (ITEM == NOWDISABLED) {
    ITEM = ISDISABLED;
    platform.enable_menu_item(ID, false);
  }
}

void ITEMMARK(platform::Platform& platform, bool MARK, int ID) {
  platform.check_menu_item(ID, MARK);
}

// Example: GMETHOD 2 inside the method table checks id SI_METHOD_FIRST + 2. A GMETHOD past the
// table checks the first line.
void MARKMETHOD(platform::Platform& platform, const ZVDATA& zv) {
  ITEMMARK(platform, true, SI_METHOD_FIRST + method_line(zv));
}

std::uint8_t method_line(const ZVDATA& zv) {
  return zv.GMETHOD < methods().size() ? zv.GMETHOD : 0;
}

// The temporary NOW state makes ITEMONOFF always call the platform while no UISTATE field changes.
void direct_switch(platform::Platform& platform, int ID, bool enable) {
  MENUITEMTYPE temp = enable ? NOWACTIV : NOWDISABLED;
  ITEMONOFF(platform, temp, ID);
}

void CHECKMENUITEMS(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv) {
  // Applies in table order, so the platform sees one call per pending entry, and none for settled
  // ones.
  for (const ItemVar& iv : kCheckOrder) ITEMONOFF(platform, ui.*iv.var, iv.id);
  ITEMMARK(platform, zv.GRCHECK, RU_RANGE);
  ITEMMARK(platform, zv.GRELATIV, RU_RELATIV);
  ITEMMARK(platform, zv.GCLASSIC, RU_CLASSIC);
  MARKMETHOD(platform, zv);
  for (const ItemVar& iv : kWindowItems) ITEMONOFF(platform, ui.*iv.var, iv.id);
}

// Each field first gets STATE and is then applied, so after the loop it holds the IS form of
// STATE.
void SETALLITEMS(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv, MENUITEMTYPE STATE) {
  for (const ItemVar& iv : kRunSwitched) {
    ui.*iv.var = STATE;
    ITEMONOFF(platform, ui.*iv.var, iv.id);
  }
  // Recent-model items run from 0 to GOLDMOD, capped at MAXOLD. They have no state field, so each
  // one goes through a fresh temporary and is switched every time.
  for (int k = 0; k <= zv.GOLDMOD && k <= MAXOLD; ++k) {
    MENUITEMTYPE temp = STATE;
    ITEMONOFF(platform, temp, MO_OLD1 + k);
  }
  ui.MEHEBAS = STATE;
  ITEMONOFF(platform, ui.MEHEBAS, HE_INDEX);
}

// Requests only. Start is asked for only when the policy checked (GNOSIMUL false). The three
// policy items are asked for only when the model has conditions.
void MODELACTIV(UISTATE& ui, const ZVDATA& zv) {
  for (MENUITEMTYPE* item : {&ui.MEMODCHANGE, &ui.MEMODSAVE, &ui.MEMODWRITE, &ui.MEMODSAVEAS,
                             &ui.MECOMOD, &ui.MESYSCOND})
    request_on(*item);
  if (!zv.GNOSIMUL) request_on(ui.MESIMGO);
  if (HOWMUCHCONDS(zv.ACTMOD) > 0) {
    request_on(ui.MEIFVAL);
    request_on(ui.MEIFDGL);
    request_on(ui.MEKONS);
  }
}

void UPDATECHARTS(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv) {
  const bool charts = zv.CHARTS.GCHARTS > 0;
  // The five chart items follow the test on Chart Delete alone.
  auto request = [&ui](MENUITEMTYPE wanted) {
    ui.MECHDEL = ui.MECHSAVE = ui.MECHINFO = ui.MECOCHART = ui.MECOSIM = wanted;
  };
  // Only a change of state is requested. Example: with charts present and Delete ISACTIV nothing
  // changes, and while Delete still holds a NOW request it is left as it is.
  if (charts && ui.MECHDEL == ISDISABLED) {
    request(NOWACTIV);
  } else if (!charts && ui.MECHDEL == ISACTIV) {
    request(NOWDISABLED);
  }
  CHECKMENUITEMS(ui, platform, zv);
}

void UPDATESYSLB(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv) {
  int n = first_empty_condition_slot(zv.ACTMOD);
  // Any value change or equation change counts as policy even without a condition, so n is forced
  // to 1.
  if (HOWMUCHVAL(zv.ACTMOD) > 0 || HOWMUCHDGLCHANGE(zv.ACTMOD) > 0) n = 1;
  if (n > 0 && ui.MEIFVAL == ISDISABLED) {
    ui.MEIFVAL = ui.MEIFDGL = ui.MEKONS = NOWACTIV;
  } else if (n == 0 && ui.MEIFVAL == ISACTIV) {
    ui.MEIFVAL = ui.MEIFDGL = ui.MEKONS = NOWDISABLED;
  }
  CHECKMENUITEMS(ui, platform, zv);
}

void INITMENUSTATES(UISTATE& ui) {
  // A default-constructed UISTATE supplies the start values. Only fields named in the two tables
  // are copied back.
  const UISTATE start;
  for (const ItemVar& iv : kCheckOrder) ui.*iv.var = start.*iv.var;
  for (const ItemVar& iv : kWindowItems) ui.*iv.var = start.*iv.var;
}

void menu_for_run_start(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv) {
  // NOWDISABLED is applied at once, leaving every switched field ISDISABLED for the end of the
  // run.
  SETALLITEMS(ui, platform, zv, NOWDISABLED);
  direct_switch(platform, SI_METHOD, false);  // a run keeps the method it started with
  direct_switch(platform, RU_STOP, true);
  direct_switch(platform, RU_CHVAL, true);
}

void menu_for_run_end(UISTATE& ui, platform::Platform& platform, const ZVDATA& zv) {
  direct_switch(platform, RU_STOP, false);
  direct_switch(platform, RU_CHVAL, false);
  UPDATECHARTS(ui, platform, zv);
  SETALLITEMS(ui, platform, zv, NOWACTIV);
  // Runs after SETALLITEMS has made the policy items ISACTIV, so a model without conditions or
  // policies can gray them again.
  UPDATESYSLB(ui, platform, zv);
  direct_switch(platform, SI_METHOD, true);
}

}  // namespace zv::ui
