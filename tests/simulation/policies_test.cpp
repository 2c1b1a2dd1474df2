/*
 * Exercises the policy machinery of a small model: compiling single value and equation statements,
 * compiling whole value-change and equation-change records into chains of nodes, the consistency
 * check CHECKPOLITICS and its report, and what the chains do during a run. The PolicyTest fixture
 * builds a five-equation model, installs a RecordingHost so beeps, message pumping and interrupts
 * can be counted, and appends conditions and change records to the model's tables. step() follows
 * the driver's order: conditions first, then value changes, then equation changes, with the
 * run-time tests calling CHECKPOLITICS and RESETPOLITICS before stepping. Heap live counts and
 * forced allocation failures show that chains are released and rebuilt without leaks.
 */
#include "simulation/policies.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "simulation/conditions.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

// A host that counts what the policies asked of the user.
class RecordingHost : public Host {
 public:
  // Each override only counts its calls; interrupt_run also runs the test's hook, so a test can
  // play the user's edits in the interrupt dialog.
  void beep() override { ++beeps; }
  void pump_messages() override { ++pumps; }
  void interrupt_run(ZVDATA& zv) override {
    ++interrupts;
    if (on_interrupt) on_interrupt(zv);
  }
  int beeps = 0;
  int pumps = 0;
  int interrupts = 0;
  // Optional; when empty, an interrupt is only counted.
  std::function<void(ZVDATA&)> on_interrupt;
};

// The active model: states x and v, function f, substitution s, difference
// variable n, parameters k and a; built from its equation texts.
class PolicyTest : public ::testing::Test {
 protected:
  // The equation texts go into DGLTAB slots 0 to 4 before build_model compiles them. The host and
  // RUNNING mode are set afterwards, so special statements can beep, pump messages and change
  // SIMMODE.
  void SetUp() override {
    ASSERT_TRUE(begin_model_build(zv, false));
    // The suffixes give the kinds listed above the class: '.' for the states x and v, none for the
    // function f, ':' for the substitution s and '&' for the difference variable n; k and a appear
    // only on right-hand sides.
    const char* eqs[] = {"x. = -k*x", "v. = a", "f = 2*x", "s: = x + 1", "n& = n + 1"};
    for (int i = 0; i < 5; ++i) zv.DPTR->DGLTAB[i] = eqs[i];
    ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
    accept_built_model(zv);
    zv.HOST = &host;
    zv.SIMMODE = RUNNING;
  }

  MODDESCR& model() { return zv.ACTMOD; }

  // Index of variable NAME.
  int at(const char* name) {
    // Starts at -1, so a failed lookup, which the EXPECT also reports, returns -1 rather than
    // garbage.
    std::int16_t idx = -1;
    EXPECT_TRUE(LOOKVAR(model(), name, idx)) << name;
    return idx;
  }

  // Appends condition NAME = CSTR to the model.
  void condition(const char* name, const char* cstr) {
    // Scans to the first null slot, so entries keep the order they were added in; tests rely on
    // this when they index the tables, as in VSTATETAB[1].
    CONDTABTYPE& tab = model().CONDTAB;
    int i = 0;
    while (tab[i]) ++i;
    tab[i] = GETCOND(zv.HEAP);
    tab[i]->NAME = name;
    tab[i]->CSTR = cstr;
  }

  // Appends value change IF CHAIN THEN STATES to the model.
  VSTATEREC& value_change(const char* chain, const char* states) {
    // The reference is returned so a test can edit STATES later and check again.
    VSTATETABTYPE& tab = model().VSTATETAB;
    int i = 0;
    while (tab[i]) ++i;
    tab[i] = GETVSTATEREC(zv.HEAP);
    tab[i]->CHAIN = chain;
    tab[i]->STATES = states;
    return *tab[i];
  }

  // Appends equation change IF CHAIN THEN STATES to the model.
  EQSTATEREC& equation_change(const char* chain, const char* states) {
    // Same scan as for conditions and value changes, on the equation-change table.
    EQSTATETABTYPE& tab = model().EQSTATETAB;
    int i = 0;
    while (tab[i]) ++i;
    tab[i] = GETEQSTATEREC(zv.HEAP);
    tab[i]->CHAIN = chain;
    tab[i]->STATES = states;
    return *tab[i];
  }

  // One step's policy work on V, as the driver does it.
  void step(SVECTORTYPE& V) {
    // Conditions for the step are settled before any value change acts, and value changes run
    // before equation changes; TriggersAreDecidedBeforeAnyPolicyActs depends on this order.
    CALCSYSCOND(zv, V);
    CALCIFVSTATES(zv, V);
    CALCIFEQSTATES(zv, V);
  }

  // The derivative of x in state V with the equation now in force.
  double slope_of_x(SVECTORTYPE& V) { return DIFFFUNC(zv, 0.0L, V, at("x")); }

  // A new fixture, and with it a fresh ZVDATA, is built for each test.
  ZVDATA zv;
  RecordingHost host;
};

// ---- Compiling statements -------------------------------------------------

TEST_F(PolicyTest, ValueStatements) {
  struct Case {
    const char* text;
    MSGCODE code;
    SPECIALSTATEMENT special;
    const char* resname;  // GRESNAME after a failure that names something
  };
  // x, k and n may be assigned, while f and s are rejected as endogenous. 'X' is not found, so
  // names are case sensitive, yet special statements accept long names or abbreviations in any
  // case. '$REPEATCHAR' is accepted and '$REPEATCHART' is rejected.
  const Case cases[] = {
      {"x = 0", ERROK, NOTHING, nullptr},
      {"  k = x * 2  ", ERROK, NOTHING, nullptr},
      {"n = n - 1", ERROK, NOTHING, nullptr},
      {"f = 1", IFVARENDOGEN, NOTHING, "[f]"},
      {"s = 1", IFVARENDOGEN, NOTHING, "[s]"},
      {"zz = 1", IFVARNOTFOUND, NOTHING, "[zz]"},
      {"X = 1", IFVARNOTFOUND, NOTHING, "[X]"},
      {"x 1", IFNOSTATEMENT, NOTHING, nullptr},
      {"", IFNOSTATEMENT, NOTHING, nullptr},
      {"x = (1", PASKZU, NOTHING, nullptr},
      {"x = v.", PASNOIDENT, NOTHING, "[v.]"},
      {"$STOP", ERROK, THATSIT, nullptr},
      {" $stop ", ERROK, THATSIT, nullptr},
      {"$BREAK", ERROK, BREAK, nullptr},
      {"$BELL", ERROK, BELL, nullptr},
      {"$SKIPNOCHART", ERROK, SKIPNOCHART, nullptr},
      {"$snc", ERROK, SKIPNOCHART, nullptr},
      {"$SkipChart", ERROK, SKIPCHART, nullptr},
      {"$SC", ERROK, SKIPCHART, nullptr},
      {"$REPEATNOCHART", ERROK, REPEATNOCHART, nullptr},
      {"$RNC", ERROK, REPEATNOCHART, nullptr},
      {"$REPEATCHAR", ERROK, REPEATCHART, nullptr},
      {"$rc", ERROK, REPEATCHART, nullptr},
      {"$REPEATCHART", IFINVSPECIAL, NOTHING, nullptr},
      {"$STOP now", IFINVSPECIAL, NOTHING, nullptr},
      {"$", IFINVSPECIAL, NOTHING, nullptr},
      {"$x = 1", IFINVSPECIAL, NOTHING, nullptr},
  };
  // Each case gets a fresh node from the heap and returns it afterwards; GRESNAME is cleared so
  // only a name set by this call is compared.
  for (const Case& c : cases) {
    VSTATEPTRTYPE node = GETVSTATE(zv.HEAP);
    zv.GRESNAME.clear();
    // The result is both returned and left in GERROR.
    EXPECT_EQ(PROCESSSTATE(zv, c.text, *node), c.code) << c.text;
    EXPECT_EQ(zv.GERROR, c.code) << c.text;
    EXPECT_EQ(node->SPECIAL, c.special) << c.text;
    if (c.resname) {
      EXPECT_EQ(zv.GRESNAME.view(), c.resname) << c.text;
    }
    PUTVSTATE(zv.HEAP, node);
  }
}

TEST_F(PolicyTest, AssignmentTargetsAndNames) {
  // VIDX starts at -1 so the test can see the compiler write the target's index.
  VONESTATE node;
  node.VIDX = -1;
  ASSERT_EQ(PROCESSSTATE(zv, "k = x * 2", node), ERROK);
  EXPECT_EQ(node.VIDX, at("k"));
  // The compiled expression is labelled "VAL" plus the target's name.
  EXPECT_EQ(node.CS.RESNAME.view(), "VAL k");
  EXPECT_EQ(node.CS.CSLAST, 2);
  VONESTATE special;
  special.VIDX = -1;
  // A special statement has no target, so VIDX keeps the -1 set above.
  ASSERT_EQ(PROCESSSTATE(zv, "$STOP", special), ERROK);
  EXPECT_EQ(special.VIDX, -1);
}

TEST_F(PolicyTest, EquationStatements) {
  struct Case {
    const char* text;
    MSGCODE code;
    EQALTERNATETYPE elsedef;
    const char* resname;
  };
  // No braces gives NOELSE, empty braces OLDEQ and a statement inside them ISDEFINED. The left
  // side must fit the equation's kind (x., plain f, s:, n&). The braces must hold the same
  // equation and nothing may follow them. Failures inside the braces still report ISDEFINED, so
  // the else kind is set before its content is compiled.
  const Case cases[] = {
      {"x. = -2*x", ERROK, NOELSE, nullptr},
      {"x . = -2*x", ERROK, NOELSE, nullptr},
      {"x. = -2*x {}", ERROK, OLDEQ, nullptr},
      {"x. = -2*x {   }", ERROK, OLDEQ, nullptr},
      {"x. = -2*x { x. = -3*x }", ERROK, ISDEFINED, nullptr},
      {"f = x", ERROK, NOELSE, nullptr},
      {"s: = 2", ERROK, NOELSE, nullptr},
      {"n& = n", ERROK, NOELSE, nullptr},
      {"x = 1", IFMODENOTFIT, NOELSE, "[x]"},
      {"f. = 1", IFMODENOTFIT, NOELSE, "[f]"},
      {"n: = 1", IFMODENOTFIT, NOELSE, "[n]"},
      {"k = 1", IFEQNOTFOUND, NOELSE, "[k]"},
      {"zz. = 1", IFEQNOTFOUND, NOELSE, "[zz]"},
      {"x. 1", IFNOSTATEMENT, NOELSE, nullptr},
      {"x. = 1 {", IFNOALTSTATEMENT, NOELSE, nullptr},
      {"x. = 1 { x. = 2", IFNOALTSTATEMENT, NOELSE, nullptr},
      {"x. = 1 { x. = 2 } y", IFNOALTSTATEMENT, NOELSE, nullptr},
      {"x. = 1 { x. 2 }", IFNOSTATEMENT, ISDEFINED, nullptr},
      {"x. = 1 { v. = 2 }", IFNOALTSTATEMENT, ISDEFINED, "[v.]"},  // two equations
      {"x. = 1 { f. = 2 }", IFMODENOTFIT, ISDEFINED, "[f]"},
      {"$STOP", ERROK, NOELSE, nullptr},
      {"$bell", ERROK, NOELSE, nullptr},
      {"$HALT", IFINVSPECIAL, NOELSE, nullptr},
  };
  // Same fresh-node loop as for value statements.
  for (const Case& c : cases) {
    EQSTATEPTRTYPE node = GETEQSTATE(zv.HEAP);
    zv.GRESNAME.clear();
    EXPECT_EQ(PROCESSEQSTATE(zv, c.text, *node), c.code) << c.text;
    EXPECT_EQ(zv.GERROR, c.code) << c.text;
    EXPECT_EQ(node->ELSEDEF, c.elsedef) << c.text;
    if (c.resname) {
      EXPECT_EQ(zv.GRESNAME.view(), c.resname) << c.text;
    }
    PUTEQSTATE(zv.HEAP, node);
  }
}

TEST_F(PolicyTest, EquationStatementNamesItsEquation) {
  EQONESTATE node;
  node.EQIDX = -1;
  // The if and else expressions are both labelled "EQ v", and the if part is compiled as a
  // differential function.
  ASSERT_EQ(PROCESSEQSTATE(zv, "v. = -2 { v. = 3 }", node), ERROK);
  EXPECT_EQ(node.EQIDX, at("v"));
  EXPECT_EQ(node.CSIF.RESNAME.view(), "EQ v");
  EXPECT_EQ(node.CSELSE.RESNAME.view(), "EQ v");
  EXPECT_EQ(node.CSIF.FUNCTYPE, DGLFUNC);
}

// ---- Compiling whole policies ----------------------------------------------

// Number of nodes in a chain.
template <class Node>
int chain_length(const Node* n) {
  // Follows NEXT until null; a null chain counts 0.
  int k = 0;
  for (; n; n = n->NEXT) ++k;
  return k;
}

TEST_F(PolicyTest, CompilingAValueChange) {
  // The condition is checked first, since the change names HOT; -1 means no condition failed,
  // while CHECKALLVSTATES below returns 1, the index of the failing record.
  condition("HOT", "x > 1");
  ASSERT_EQ(CHECKALLCONDS(zv, model().CONDTAB), -1);
  VSTATEREC& r = value_change("HOT", "  x = 0; k = 2  ");
  ASSERT_EQ(VSTATEOK(zv, r), ERROK);
  // Compiling rewrites the text: the outer spaces are trimmed and the last statement is ended with
  // ';'.
  EXPECT_EQ(r.STATES.view(), "x = 0; k = 2;");
  EXPECT_EQ(chain_length(r.NODE), 2);
  EXPECT_EQ(r.NODE->VIDX, at("x"));
  EXPECT_EQ(r.NODE->NEXT->VIDX, at("k"));
  // The record starts with the trigger's last value taken as false.
  EXPECT_EQ(r.LASTBOOL, 0);

  // live() counts outstanding allocations; the same count after recompiling shows the old chain
  // was released.
  const std::int64_t live = zv.HEAP.live();
  ASSERT_EQ(VSTATEOK(zv, r), ERROK);  // compiling again replaces the chain
  EXPECT_EQ(zv.HEAP.live(), live);
  EXPECT_EQ(r.STATES.view(), "x = 0; k = 2;");
}

TEST_F(PolicyTest, PolicyErrors) {
  condition("HOT", "x > 1");
  ASSERT_EQ(CHECKALLCONDS(zv, model().CONDTAB), -1);
  struct Case {
    const char* chain;
    const char* states;
    MSGCODE code;
    int nodes;  // chain length left behind
  };
  // A fault in the chain expression leaves no node. Otherwise the chain is built statement by
  // statement: the failing statement's node stays linked and nothing after it is compiled. $STOP
  // does not end compilation, so three nodes remain.
  const Case cases[] = {
      {"HOT +", "x = 0", PASINV, 0},
      {"COLD", "x = 0", IFNOCOND, 0},
      {"HOT", "", IFNOSTATEMENT, 1},
      {"HOT", "x = 1;;", IFNOSTATEMENT, 2},
      {"HOT", "x = 0; f = 1; k = 2", IFVARENDOGEN, 2},
      {"HOT", "x = 0; $STOP; k = 2", ERROK, 3},
  };
  for (const Case& c : cases) {
    VSTATEREC r;
    r.CHAIN = c.chain;
    r.STATES = c.states;
    EXPECT_EQ(VSTATEOK(zv, r), c.code) << c.chain << " : " << c.states;
    EXPECT_EQ(zv.GERROR, c.code) << c.states;
    EXPECT_EQ(chain_length(r.NODE), c.nodes) << c.states;
    // Each record here is local, so its chain is freed directly.
    PUTSINGLEVSTATES(zv.HEAP, r);
  }
}

TEST_F(PolicyTest, NoMemoryForAStatementNode) {
  condition("HOT", "x > 1");
  ASSERT_EQ(CHECKALLCONDS(zv, model().CONDTAB), -1);
  VSTATEREC& r = value_change("HOT", "x = 0");
  // The first allocation, the statement node, fails, so no chain is left.
  zv.HEAP.fail_nth(1);
  EXPECT_EQ(VSTATEOK(zv, r), ERRNOMEM);
  EXPECT_EQ(r.NODE, nullptr);
  EQSTATEREC& e = equation_change("HOT", "x. = 1; v. = 2");
  zv.HEAP.fail_nth(3);  // node, scratch stack, then the second node
  EXPECT_EQ(EQSTATEOK(zv, e), ERRNOMEM);
  // The first node stays linked when the second cannot be allocated.
  EXPECT_EQ(chain_length(e.NODE), 1);
}

TEST_F(PolicyTest, CheckingTablesStopsAtTheFirstFailure) {
  condition("HOT", "x > 1");
  ASSERT_EQ(CHECKALLCONDS(zv, model().CONDTAB), -1);
  value_change("HOT", "x = 0");
  value_change("HOT", "f = 0");
  value_change("HOT", "zz = 0");
  // Record 1, 'f = 0', fails, and checking stops there, so record 2 ('zz') is never compiled.
  EXPECT_EQ(CHECKALLVSTATES(zv, model().VSTATETAB), 1);
  EXPECT_EQ(zv.GERROR, IFVARENDOGEN);
  EXPECT_EQ(model().VSTATETAB[2]->NODE, nullptr);  // never reached
  equation_change("HOT", "x. = 1");
  equation_change("HOT", "k = 1");
  EXPECT_EQ(CHECKALLEQSTATES(zv, model().EQSTATETAB), 1);
  EXPECT_EQ(zv.GERROR, IFEQNOTFOUND);
}

// ---- The consistency check ---------------------------------------------------

TEST_F(PolicyTest, ReportNamesWhatIsWrong) {
  struct Case {
    const char* cond_name;
    const char* cond;
    const char* val_states;
    const char* eq_states;
    POLITICTYPE which;
    MSGCODE errid;
    std::uint16_t idx;
    const char* name;
  };
  // A condition name with a space and a redefinition of HOT fail as SOMEHOW at index 1; a
  // malformed or unknown condition expression fails as CONDITION. A bad value change or equation
  // change fails at index 0. "[stale]" is set beforehand to show that the check writes THENAME
  // itself, e.g. "" for IFNOSECONDEXP. GERROR is left at ERROK, since the report carries the
  // error.
  const Case cases[] = {
      {"bad name", "x > 1", "x = 0", "x. = 1", SOMEHOW, IFINVCONDNAME, 1, "[bad name]"},
      {"HOT", "x > 1", "x = 0", "x. = 1", SOMEHOW, IFINVCONDREDEF, 1, "[HOT]"},
      {"WARM", "x >", "x = 0", "x. = 1", CONDITION, IFNOSECONDEXP, 1, ""},
      {"WARM", "q > 1", "x = 0", "x. = 1", CONDITION, IFVARNOTFOUND, 1, "[q]"},
      {"WARM", "x > 1", "f = 0", "x. = 1", VALCHANGE, IFVARENDOGEN, 0, "[f]"},
      {"WARM", "x > 1", "x = 0", "x = 1", DGLCHANGE, IFMODENOTFIT, 0, "[x]"},
  };
  // Each case adds HOT and one more condition, then clears all three tables so the next case
  // starts empty.
  for (const Case& c : cases) {
    condition("HOT", "x > 1");
    condition(c.cond_name, c.cond);
    value_change("HOT", c.val_states);
    equation_change("HOT", c.eq_states);
    zv.GRESNAME = "[stale]";
    EXPECT_FALSE(CHECKPOLITICS(zv)) << c.cond << " | " << c.val_states << " | " << c.eq_states;
    const POLREPORTTYPE& rep = zv.GPOLREPORT;
    EXPECT_FALSE(rep.ISOK);
    EXPECT_EQ(rep.WHICHONE, c.which) << c.cond;
    EXPECT_EQ(rep.ERRID, c.errid) << c.cond;
    EXPECT_EQ(rep.THEIDX, c.idx) << c.cond;
    EXPECT_EQ(rep.THENAME.view(), c.name) << c.cond;
    EXPECT_EQ(zv.GERROR, ERROK);
    CLEARCONDTAB(zv.HEAP, model().CONDTAB);
    CLEARIFVAL(zv.HEAP, model().VSTATETAB);
    CLEARIFDGL(zv.HEAP, model().EQSTATETAB);
  }
}

TEST_F(PolicyTest, ASuccessfulCheckClearsAnEarlierFailure) {
  condition("HOT", "x > 1");
  VSTATEREC& r = value_change("HOT", "f = 0");
  // The equation change is valid; only the value change's 'f = 0' makes the first check fail.
  equation_change("HOT", "x. = 1 {}");
  EXPECT_FALSE(CHECKPOLITICS(zv));
  EXPECT_FALSE(zv.GPOLREPORT.ISOK);
  r.STATES = "k = 0";
  EXPECT_TRUE(CHECKPOLITICS(zv));
  EXPECT_TRUE(zv.GPOLREPORT.ISOK);
  // A further check rebuilds every chain; an unchanged live count shows the old chains were
  // released.
  const std::int64_t live = zv.HEAP.live();
  EXPECT_TRUE(CHECKPOLITICS(zv));  // rebuilding every chain leaks nothing
  EXPECT_EQ(zv.HEAP.live(), live);
}

// ---- Value changes during a run ---------------------------------------------

TEST_F(PolicyTest, ValueChangeActsOncePerRisingEdge) {
  condition("HOT", "x > 1");
  value_change("HOT", "k = k + 1");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  RESETPOLITICS(zv);
  // Trace: x = 2 at the start is a rise (k = 1); 3 and 5 stay high; 0 drops; 4 rises (k = 2); 4
  // stays high; 1 drops since 1 > 1 is false; 7 rises (k = 3).
  const double xs[] = {2, 3, 5, 0, 0, 4, 4, 1, 7};
  const double ks[] = {1, 1, 1, 1, 1, 2, 2, 2, 3};  // including the start, when HOT holds
  for (std::size_t i = 0; i < std::size(xs); ++i) {
    V[at("x")] = xs[i];
    step(V);
    EXPECT_EQ(V[at("k")], ks[i]) << "step " << i;
  }
  // After the reset, x = 7 counts as a rise again, taking k from 3 to 4.
  RESETPOLITICS(zv);  // a new run starts with the trigger low again
  V[at("x")] = 7;
  step(V);
  EXPECT_EQ(V[at("k")], 4);
}

TEST_F(PolicyTest, LaterStatementsSeeEarlierAssignments) {
  condition("GO", "1 > 0");
  // With x = 2, x becomes 3 and k = x * 10 reads the new x, giving 30.
  value_change("GO", "x = x + 1; k = x * 10");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  V[at("x")] = 2;
  RESETPOLITICS(zv);
  step(V);
  EXPECT_EQ(V[at("x")], 3);
  EXPECT_EQ(V[at("k")], 30);
  EXPECT_EQ(zv.GSPECIAL, NOTHING);
}

TEST_F(PolicyTest, StopEndsTheChain) {
  condition("GO", "1 > 0");
  // $STOP ends the chain, so k = 2 never runs, and it sets SIMMODE to STOPPED.
  value_change("GO", "x = 1; $STOP; k = 2");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  RESETPOLITICS(zv);
  step(V);
  EXPECT_EQ(V[at("x")], 1);
  EXPECT_EQ(V[at("k")], 0);
  EXPECT_EQ(zv.SIMMODE, STOPPED);
  EXPECT_EQ(zv.GSPECIAL, THATSIT);
}

TEST_F(PolicyTest, EverySpecialStatementOfAValueChange) {
  struct Case {
    const char* states;
    SPECIALSTATEMENT gspecial;
    SIMMODETYPE simmode;
    int beeps;
    int pumps;
  };
  // GSPECIAL shows the last statement run: "$BELL; x = 5" ends with NOTHING. Stop, skip and repeat
  // statements stop the run, and the repeats also pump messages once. Each $BELL beeps and leaves
  // the run going.
  const Case cases[] = {
      {"$STOP", THATSIT, STOPPED, 0, 0},
      {"$SC", SKIPCHART, STOPPED, 0, 0},
      {"$SNC", SKIPNOCHART, STOPPED, 0, 0},
      {"$RC", REPEATCHART, STOPPED, 0, 1},  // a repeat gives the user's Halt a chance
      {"$RNC", REPEATNOCHART, STOPPED, 0, 1},
      {"$BELL", BELL, RUNNING, 1, 0},
      {"$BELL; x = 5", NOTHING, RUNNING, 1, 0},
      {"x = 5; $BELL; $BELL", BELL, RUNNING, 2, 0},
  };
  for (const Case& c : cases) {
    // Only this case's condition and value change are present.
    CLEARCONDTAB(zv.HEAP, model().CONDTAB);
    CLEARIFVAL(zv.HEAP, model().VSTATETAB);
    condition("GO", "1 > 0");
    value_change("GO", c.states);
    ASSERT_TRUE(CHECKPOLITICS(zv)) << c.states;
    // Counters and mode are reset per case so each case's effects are counted alone.
    host.beeps = host.pumps = 0;
    zv.SIMMODE = RUNNING;
    SVECTORTYPE V = {};
    RESETPOLITICS(zv);
    // RESETPOLITICS clears GSPECIAL before the step.
    EXPECT_EQ(zv.GSPECIAL, NOTHING);
    step(V);
    EXPECT_EQ(zv.GSPECIAL, c.gspecial) << c.states;
    EXPECT_EQ(zv.SIMMODE, c.simmode) << c.states;
    EXPECT_EQ(host.beeps, c.beeps) << c.states;
    EXPECT_EQ(host.pumps, c.pumps) << c.states;
  }
}

TEST_F(PolicyTest, BreakOpensTheInterruptDialogAndTakesItsState) {
  condition("GO", "1 > 0");
  value_change("GO", "x = 1; $BREAK; k = 2");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  model().MYVEC[at("x")] = 40;  // the state at the start of the step
  host.on_interrupt = [&](ZVDATA& z) {
    z.GMOD->MYVEC[at("v")] = 9;  // edited in the dialog
    z.SIMMODE = USERSTOP;        // and ended with "End"
  };
  SVECTORTYPE V = {};
  V[at("n")] = 123;  // the step's own result, replaced by MYVEC
  RESETPOLITICS(zv);
  // After the break, V is replaced by MYVEC as edited in the dialog: x = 40 from before the step,
  // v = 9 from the hook and n = 0 since MYVEC's n was never set. The chain's x = 1 is discarded
  // and k = 2 never runs.
  step(V);
  EXPECT_EQ(host.interrupts, 1);
  EXPECT_EQ(V[at("x")], 40);
  EXPECT_EQ(V[at("v")], 9);
  EXPECT_EQ(V[at("n")], 0);
  EXPECT_EQ(V[at("k")], 0);  // the chain stopped at the break
  EXPECT_EQ(zv.SIMMODE, USERSTOP);
  EXPECT_EQ(zv.GSPECIAL, BREAK);
}

TEST_F(PolicyTest, TriggersAreDecidedBeforeAnyPolicyActs) {
  condition("HOT", "x > 1");
  condition("BIG", "k > 5");
  value_change("HOT", "k = 10");
  value_change("HOT", "v = k");
  value_change("BIG", "n = 1");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  V[at("x")] = 2;
  RESETPOLITICS(zv);
  step(V);
  EXPECT_EQ(V[at("v")], 10);  // the second sees the first's assignment
  // BIG rises on the second step, because HOT's change has set k to 10 by then.
  EXPECT_EQ(V[at("n")], 0);   // BIG was false when the conditions were computed
  step(V);
  EXPECT_EQ(V[at("n")], 1);
}

TEST_F(PolicyTest, AFailedAssignmentKeepsTheValueAndTheChainGoesOn) {
  condition("GO", "1 > 0");
  // With k = 0, 1 / k sets MATHERR, yet v = 3 and $SC still run after it.
  value_change("GO", "x = 1 / k; v = 3; $SC");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  V[at("x")] = 8;
  zv.MATHERR = ERROK;
  RESETPOLITICS(zv);
  step(V);
  EXPECT_EQ(zv.MATHERR, MATDIVBYZERO);
  EXPECT_EQ(V[at("x")], 8);           // not the 0.0 of a failed evaluation
  EXPECT_EQ(zv.GSPECIAL, SKIPCHART);  // so that a loop can skip the failed run
}

// ---- Equation changes during a run -------------------------------------------

TEST_F(PolicyTest, EquationChangeElseForms) {
  struct Case {
    const char* states;
    double while_low;  // slope before the trigger first holds (x = 0)
    double when_true;
    double after_false;
  };
  // x. = -k*x with k = 2, x = 3 gives -6 in the model's own form.
  const Case cases[] = {
      {"x. = 5", 0, 5, 5},             // no else: the alternative stays in force
      {"x. = 5 {}", 0, 5, -6},         // empty else: the model's own equation again
      {"x. = 5 { x. = 7 }", 7, 5, 7},  // a defined else equation
  };
  for (const Case& c : cases) {
    // Restores each equation from CSPSHADOW, which holds the model's own forms, since an earlier
    // case may have left an alternative in CSPTAB.
    for (int i = 0; i <= MAXDGL; ++i) model().CSPTAB[i] = model().CSPSHADOW[i];
    CLEARCONDTAB(zv.HEAP, model().CONDTAB);
    CLEARIFDGL(zv.HEAP, model().EQSTATETAB);
    condition("HOT", "x > 1");
    equation_change("HOT", c.states);
    ASSERT_TRUE(CHECKPOLITICS(zv)) << c.states;
    SVECTORTYPE V = {};
    V[at("k")] = 2;
    V[at("x")] = 0;
    RESETPOLITICS(zv);
    // While the trigger is low, the own form -k*x with x = 0 gives 0, unless an else equation is
    // defined (7).
    step(V);
    EXPECT_EQ(slope_of_x(V), c.while_low) << c.states;
    V[at("x")] = 3;
    step(V);
    EXPECT_EQ(slope_of_x(V), c.when_true) << c.states;
    // x = 1 drops the trigger; x is set back to 3 before the slope is read, so the own form gives
    // -2 * 3 = -6.
    V[at("x")] = 1;
    step(V);
    V[at("x")] = 3;
    EXPECT_EQ(slope_of_x(V), c.after_false) << c.states;
  }
}

TEST_F(PolicyTest, EquationChangeSpecialStatements) {
  condition("HOT", "x > 1");
  // With the trigger high, $BELL and $STOP run at each evaluation, and $STOP prevents x. = 5 from
  // being switched in.
  equation_change("HOT", "$BELL; $STOP; x. = 5");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  RESETPOLITICS(zv);
  step(V);  // trigger low: special statements are ignored
  EXPECT_EQ(host.beeps, 0);
  EXPECT_EQ(zv.SIMMODE, RUNNING);
  V[at("x")] = 2;
  step(V);
  step(V);
  EXPECT_EQ(host.beeps, 2);  // at every evaluation while the trigger holds
  EXPECT_EQ(zv.SIMMODE, STOPPED);
  EXPECT_EQ(zv.GSPECIAL, NOTHING);  // equation changes leave it alone
  EXPECT_EQ(model().CSPTAB[at("x")], model().CSPSHADOW[at("x")]);  // stopped before the switch
}

TEST_F(PolicyTest, EquationChangeBreak) {
  condition("HOT", "x > 1");
  // As with value changes, $BREAK replaces V with MYVEC: k = 4 and x = 0, and x. = 5 is never
  // installed.
  equation_change("HOT", "$BREAK; x. = 5");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  model().MYVEC[at("k")] = 4;
  SVECTORTYPE V = {};
  V[at("x")] = 2;
  RESETPOLITICS(zv);
  step(V);
  EXPECT_EQ(host.interrupts, 1);
  EXPECT_EQ(V[at("k")], 4);
  EXPECT_EQ(V[at("x")], 0);
  EXPECT_EQ(model().CSPTAB[at("x")], model().CSPSHADOW[at("x")]);
}

// The alternative x. = 5 is in force before the recheck; afterwards the own form gives -k*x = -1 *
// 2 = -2.
TEST_F(PolicyTest, RecheckingWhileAnAlternativeIsInForceRestoresTheEquation) {
  condition("HOT", "x > 1");
  equation_change("HOT", "x. = 5");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  SVECTORTYPE V = {};
  V[at("x")] = 2;
  V[at("k")] = 1;
  RESETPOLITICS(zv);
  step(V);
  ASSERT_EQ(slope_of_x(V), 5);
  ASSERT_TRUE(CHECKPOLITICS(zv));  // releases the chain that held the alternative
  EXPECT_EQ(model().CSPTAB[at("x")], model().CSPSHADOW[at("x")]);
  EXPECT_EQ(slope_of_x(V), -2);
}

// ---- Table operations ---------------------------------------------------------

TEST_F(PolicyTest, CopiesWithAndWithoutChains) {
  condition("HOT", "x > 1");
  value_change("HOT", "x = 0");
  value_change("HOT", "k = 1; v = 2");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  VSTATETABTYPE copy = {};
  copy[3] = GETVSTATEREC(zv.HEAP);  // a stale record of an earlier dialog
  // IFVALCOPY copies texts without chains, and entries beyond the source, such as copy[3], end up
  // null.
  IFVALCOPY(zv, model().VSTATETAB, copy);
  ASSERT_NE(copy[1], nullptr);
  EXPECT_EQ(copy[2], nullptr);
  EXPECT_EQ(copy[3], nullptr);
  EXPECT_EQ(copy[1]->STATES.view(), "k = 1; v = 2;");
  EXPECT_EQ(copy[1]->NODE, nullptr);
  EXPECT_NE(model().VSTATETAB[1]->NODE, nullptr);

  VSTATEPTRTYPE chain = model().VSTATETAB[1]->NODE;
  VSTATETABTYPE moved = {};
  // IFVALCOPYALL moves each chain into the copy and leaves the source's NODE null.
  IFVALCOPYALL(zv, model().VSTATETAB, moved);
  EXPECT_EQ(moved[1]->NODE, chain);
  EXPECT_EQ(model().VSTATETAB[1]->NODE, nullptr);

  const std::int64_t live = zv.HEAP.live();
  // Frees only the chains: one node from the first record and two from the second. The records are
  // kept.
  CLEARSINGLEVSTATES(zv.HEAP, moved);
  EXPECT_EQ(zv.HEAP.live(), live - 3);  // three statement nodes
  EXPECT_NE(moved[0], nullptr);
  CLEARIFVAL(zv.HEAP, moved);
  CLEARIFVAL(zv.HEAP, copy);
  for (auto* p : moved) EXPECT_EQ(p, nullptr);
}

TEST_F(PolicyTest, EquationChangeCopies) {
  condition("HOT", "x > 1");
  equation_change("HOT", "x. = 1");
  equation_change("HOT", "v. = 2 {}");
  ASSERT_TRUE(CHECKPOLITICS(zv));
  EQSTATETABTYPE copy = {};
  // IFDGLCOPYALL moves the chains, as for value changes; IFDGLCOPY below copies records without
  // them.
  IFDGLCOPYALL(zv, model().EQSTATETAB, copy);
  EXPECT_EQ(chain_length(copy[1]->NODE), 1);
  EXPECT_EQ(model().EQSTATETAB[1]->NODE, nullptr);
  CLEARIFDGL(zv.HEAP, model().EQSTATETAB);
  IFDGLCOPY(zv, copy, model().EQSTATETAB);
  EXPECT_EQ(model().EQSTATETAB[1]->CHAIN.view(), "HOT");
  EXPECT_EQ(model().EQSTATETAB[1]->NODE, nullptr);
  CLEARIFDGL(zv.HEAP, copy);
}

TEST_F(PolicyTest, CopyWithoutMemoryStopsWithCode152) {
  value_change("A", "x = 0");
  value_change("B", "x = 1");
  VSTATETABTYPE copy = {};
  // The second allocation, for record B, fails, so the copy stops after record A and sets
  // IFVALNIL.
  zv.HEAP.fail_nth(2);
  IFVALCOPY(zv, model().VSTATETAB, copy);
  EXPECT_EQ(zv.GERROR, IFVALNIL);
  EXPECT_NE(copy[0], nullptr);
  EXPECT_EQ(copy[1], nullptr);
  CLEARIFVAL(zv.HEAP, copy);
}

}  // namespace
}  // namespace zv
