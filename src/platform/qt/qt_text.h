// Texts cross between the core's single-byte Windows-1252 and Qt's Unicode here only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace zv::platform::qt {

inline QString to_qt(std::string_view text) {
  const std::string utf8 = latin1_to_utf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string from_qt(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return utf8_to_latin1(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace zv::platform::qt
