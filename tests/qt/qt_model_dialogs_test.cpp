// Smoke tests of the model and file dialogs on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "modal_helper.h"
#include "model/model_builder.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_platform.h"
#include "session/zvdata.h"
#include "ui/chart_dialogs.h"
#include "ui/file_dialog.h"
#include "ui/model_dialog.h"
#include "ui/start_values_dialog.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::qt::QtDialog;
using platform::qt::QtPlatform;
using platform::qt::testing::when_modal;

TEST(QtModelDialog, EquationTypedIntoTheRealDialogIsCompiledOnEnd) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ASSERT_TRUE(begin_model_build(zv, false));
  zv.NEWMODFLG = true;
  QString caption, number;
  // The timer fires inside the modal loop of DOMODEL, so these steps run while the dialog is up,
  // and the values captured are checked after it returns.
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    caption = dlg->windowTitle();
    auto* eq = qobject_cast<QLineEdit*>(dlg->control(NM_EQUATION));
    auto* next = qobject_cast<QPushButton*>(dlg->control(NM_NEXT));
    auto* end = qobject_cast<QPushButton*>(dlg->control(NM_END));
    ASSERT_TRUE(eq && next && end);
    // The equation edit takes at most 255 characters.
    EXPECT_EQ(eq->maxLength(), 255);
    eq->setText("x. = -k*x");
    next->click();
    // Read after Next; the test expects "1".
    number = dlg->text(NM_NUMBER).c_str();
    eq->setText("f = 2*x");
    end->click();
  });
  // The asserts below expect NOFVAR 3 from "x. = -k*x" and "f = 2*x", with the second equation
  // stored at DGLTAB[1].
  EXPECT_EQ(DOMODEL(zv, qp), MODEL_ACCEPTED);
  EXPECT_EQ(caption, "Define Model");
  EXPECT_EQ(number, "1");
  EXPECT_EQ(zv.DPTR->NOFVAR, 3);
  EXPECT_EQ(zv.DPTR->DGLTAB[1].str(), "f = 2*x");
  // Pairs with begin_model_build at the top of the test.
  discard_built_model(zv);
}

TEST(QtStartValues, NumberAndNameAreSunkenAndEscapeCancels) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ASSERT_TRUE(begin_model_build(zv, false));
  zv.DPTR->NOFVAR = 1;
  zv.DPTR->VDESCR[0].NAME = "x";
  bool sunken = false;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* number = qobject_cast<QLabel*>(dlg->control(SV_NUMBER));
    auto* name = qobject_cast<QLabel*>(dlg->control(SV_NAME));
    ASSERT_TRUE(number && name);
    sunken = number->frameShadow() == QFrame::Sunken && name->frameShadow() == QFrame::Sunken &&
             number->frameShape() == QFrame::Panel && name->frameShape() == QFrame::Panel;
    static_cast<QDialog*>(dlg)->reject();  // Escape and the close box
  });
  // A rejected dialog makes DOSTARTVAL return false.
  EXPECT_FALSE(DOSTARTVAL(zv, qp));
  EXPECT_TRUE(sunken);
  discard_built_model(zv);
}

// A procedure that ends its dialog on any command.
struct Ends : platform::DialogProcedure {
  void initialise(platform::DialogHandle&) override {}
  // Ends with 0 on any command, whatever its id or notification.
  void command(platform::DialogHandle& d, int, platform::Notification) override { d.end(0); }
};

// The widths of a narrow, a wide, a digit, a point and a space in `font`, as drawn.
std::vector<int> advances(const QFont& font) {
  const QFontMetrics fm(font);
  std::vector<int> widths;
  // Five characters of very different shapes: a fixed-pitch font gives all of them one advance.
  for (const char* c : {"i", "W", "0", ".", " "}) widths.push_back(fm.horizontalAdvance(c));
  return widths;
}

bool all_equal(const std::vector<int>& widths) {
  // True when no neighbouring pair differs, which also holds for an empty or one-element vector.
  return std::adjacent_find(widths.begin(), widths.end(), std::not_equal_to<>()) == widths.end();
}

TEST(QtChartListing, ValuesAreListedInTheFixedPitchFont) {
  QtPlatform qp;
  std::vector<int> listing, button;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* list = qobject_cast<QListWidget*>(dlg->control(DUMP_LIST));
    ASSERT_NE(list, nullptr);
    listing = advances(list->font());
    auto* ok = qobject_cast<QPushButton*>(dlg->control(DUMP_OK));
    ASSERT_NE(ok, nullptr);
    button = advances(ok->font());
    static_cast<QDialog*>(dlg)->reject();
  });
  Ends proc;
  // run_dialog blocks in its modal loop, where the callback above measures both fonts.
  qp.run_dialog(CHARTDUMP_TEMPLATE(), proc);
  ASSERT_EQ(listing.size(), 5u);
  EXPECT_GT(listing[0], 0);
  EXPECT_TRUE(all_equal(listing)) << ::testing::PrintToString(listing);
  // The same measure tells the button's proportional font apart: only the listing is even.
  EXPECT_FALSE(all_equal(button)) << ::testing::PrintToString(button);
}

TEST(QtFileDialog, ListsTheFolderAndReturnsTheChosenFile) {
  const fs::path previous = fs::current_path();
  // A random suffix keeps concurrent runs in separate folders.
  const fs::path root =
      fs::temp_directory_path() / ("zv_qtfile_" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "sub");
  std::ofstream(root / "pred.mod") << "x";
  // The dialog lists the current folder, so the test moves into root and restores the previous
  // folder before any assert after the dialog.
  fs::current_path(root);
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  QStringList files, folders;
  when_modal([&](QWidget* w) {
    auto* dlg = dynamic_cast<QtDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* list = qobject_cast<QListWidget*>(dlg->control(FD_FILES));
    auto* dirs = qobject_cast<QListWidget*>(dlg->control(FD_FOLDERS));
    auto* name = qobject_cast<QLineEdit*>(dlg->control(FD_NAME));
    auto* ok = qobject_cast<QPushButton*>(dlg->control(platform::IDOK));
    ASSERT_TRUE(list && dirs && name && ok);
    for (int i = 0; i < list->count(); ++i) files << list->item(i)->text();
    for (int i = 0; i < dirs->count(); ++i) folders << dirs->item(i)->text();
    name->setText("");
    // With an empty name, OK stays disabled.
    EXPECT_FALSE(ok->isEnabled());
    // Typed without extension; the result expected is root/pred.mod.
    name->setText("pred");
    ok->click();
  });
  const auto chosen = DOMODIO(zv, qp, "*.MOD", MODLOAD);
  fs::current_path(previous);
  fs::remove_all(root);
  EXPECT_EQ(files, QStringList{"pred.mod"});
  // Folders carry a trailing slash, and the parent entry is listed first.
  EXPECT_EQ(folders, (QStringList{"../", "sub/"}));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (root / "pred.mod").string());
}

}  // namespace
}  // namespace zv::ui
