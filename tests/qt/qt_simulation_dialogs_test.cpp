// Smoke tests of the simulation and chart dialogs on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QCheckBox>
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
  EXPECT_TRUE(DOSIMOPTIONS(zv, qp));
  EXPECT_EQ(shown_end, "10.0");
  EXPECT_DOUBLE_EQ(zv.SDESCR.TEND.DIG, 25.0);
  EXPECT_FALSE(zv.GMODAL);
}

TEST(QtChartSave, FormatBoxesActAsOneChoice) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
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
