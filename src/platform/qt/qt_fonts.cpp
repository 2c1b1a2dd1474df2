#include "platform/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace zv::platform::qt {

QString family_for(const std::string& family) {
  if (family == "helv" || family == "Helv" || family == "MS Sans Serif") return "Helvetica";
  return QString::fromStdString(family);
}

bool has_even_advances(const QFont& font) {
  const QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QStringLiteral("i"));
  for (const QString& c :
       {QStringLiteral("W"), QStringLiteral("0"), QStringLiteral("."), QStringLiteral(" ")}) {
    if (fm.horizontalAdvance(c) != width) return false;
  }
  return width > 0;
}

namespace {

// `family` at the size of `like`, asking fontconfig for a typewriter face if it is missing.
QFont fixed_candidate(const QString& family, const QFont& like) {
  QFont font(family);
  font.setPointSizeF(like.pointSizeF() > 0 ? like.pointSizeF() : 10.0);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

}  // namespace

QFont fixed_pitch_font() {
  // Qt's own fixedPitch() flag is not trusted: it is false for some fonts whose
  // glyphs are all of one width, so what the user sees is measured instead.
  QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  system.setStyleHint(QFont::TypeWriter);
  system.setFixedPitch(true);
  if (has_even_advances(system)) return system;
  const QStringList known = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Noto Mono",
                             "FreeMono",         "Courier New",     "Courier",        "monospace"};
  for (const QString& family : known) {
    if (!QFontDatabase::hasFamily(family) && family != "monospace") continue;
    const QFont font = fixed_candidate(family, system);
    if (has_even_advances(font)) return font;
  }
  for (const QString& family : QFontDatabase::families()) {
    const QFont font = fixed_candidate(family, system);
    if (has_even_advances(font)) return font;
  }
  return system;  // no even font is installed: the nearest Qt has
}

}  // namespace zv::platform::qt
