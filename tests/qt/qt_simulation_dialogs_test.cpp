// Smoke tests of the simulation and chart dialogs on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../common/test_model.h"
#include "modal_helper.h"
#include "model/model_builder.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_platform.h"
#include "session/zvdata.h"
#include "ui/chart_dialogs.h"
#include "ui/simulation_dialogs.h"

namespace zv::ui {
namespace {

using platform::qt::QtDialog;
using platform::qt::QtPlatform;
using platform::qt::testing::when_modal;

// DOSIMOPTIONS is the call that shows the dialog, so the callback is set up with when_modal first
// and then works the controls as a user would: it reads what the end field shows, types 25 and
// clicks OK.
TEST(QtSimulationOptions, ValuesTypedIntoTheRealDialogAreChecked) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  testing_support::define_model(zv, {"x. = 1"});
  INITSIMDESCR(zv.SDESCR);
  QString shown_end;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* end = qobject_cast<QLineEdit*>(dlg->control(OPT_TEND));
    auto* ok = qobject_cast<QPushButton*>(dlg->control(OPT_OK));
    ASSERT_TRUE(end && ok);
    shown_end = end->text();
    end->setText("25");
    ok->click();
  });
  // True because OK was clicked; the field had shown "10.0" after INITSIMDESCR, and the typed "25"
  // has been read back into TEND.
  EXPECT_TRUE(DOSIMOPTIONS(zv, qp));
  EXPECT_EQ(shown_end, "10.0");
  EXPECT_DOUBLE_EQ(zv.SDESCR.TEND.DIG, 25.0);
  EXPECT_FALSE(zv.GMODAL);
}

// The tolerance field is typed in only where the method reads it, and the dialog
// names the method.
TEST(QtSimulationOptions, ToleranceFieldFollowsTheMethodAndErrorRelative) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  testing_support::define_model(zv, {"x. = 1"});
  INITSIMDESCR(zv.SDESCR);
  zv.GMETHOD = 3;  // dopri5
  zv.GRELATIV = true;
  // Both flags start at the opposite of what is expected, so each expectation fails unless the
  // callback really ran and wrote it.
  bool enabled = false, after_absolute = true;
  QString method;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* tol = qobject_cast<QLineEdit*>(dlg->control(OPT_ABSTOL));
    auto* relative = qobject_cast<QCheckBox*>(dlg->control(OPT_RELATIVE));
    auto* label = qobject_cast<QLabel*>(dlg->control(OPT_METHOD));
    auto* ok = qobject_cast<QPushButton*>(dlg->control(OPT_OK));
    ASSERT_TRUE(tol && relative && label && ok);
    enabled = tol->isEnabled();
    method = label->text();
    // Typed while the field is enabled for dopri5; after OK the value is found in GABSTOL.
    tol->setText("1e-9");
    ok->click();
  });
  EXPECT_TRUE(DOSIMOPTIONS(zv, qp));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(method, "Dormand-Prince 5(4)");
  EXPECT_DOUBLE_EQ(zv.GABSTOL, 1e-9);
  zv.GMETHOD = 0;  // England's method reads none
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    after_absolute = qobject_cast<QLineEdit*>(dlg->control(OPT_ABSTOL))->isEnabled();
    // Cancel makes DOSIMOPTIONS return false, after the field's enabled state has already been
    // read.
    qobject_cast<QPushButton*>(dlg->control(OPT_CANCEL))->click();
  });
  EXPECT_FALSE(DOSIMOPTIONS(zv, qp));
  EXPECT_FALSE(after_absolute);
}

// Clicking the MDF box clears the Excel box, so the two act as one choice; even though the dialog
// is then cancelled, CHARTIOMODE is expected to be CHMDF.
TEST(QtChartSave, FormatBoxesActAsOneChoice) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  // Started opposite to the expected results so a callback that never ran cannot pass.
  bool excel_after = true, mdf_after = false;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* excel = qobject_cast<QCheckBox*>(dlg->control(SAV_EXCEL));
    auto* mdf = qobject_cast<QCheckBox*>(dlg->control(SAV_MDF));
    auto* cancel = qobject_cast<QPushButton*>(dlg->control(SAV_CANCEL));
    ASSERT_TRUE(excel && mdf && cancel);
    EXPECT_TRUE(excel->isChecked());
    mdf->click();
    excel_after = excel->isChecked();
    mdf_after = mdf->isChecked();
    cancel->click();
  });
  EXPECT_FALSE(DOSAVECHARTS(zv, qp));
  EXPECT_FALSE(excel_after);
  EXPECT_TRUE(mdf_after);
  EXPECT_EQ(zv.CHARTOPT.CHARTIOMODE, CHMDF);
}

}  // namespace
}  // namespace zv::ui
