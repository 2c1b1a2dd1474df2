// The fonts the Qt backend draws with: the stand-ins for the old Windows font names
// and the fixed-pitch font of listings, chosen by what its glyphs measure.
#pragma once

#include <QFont>
#include <QString>
#include <string>

namespace zv::platform::qt {

// The family that stands in here for an old Windows font name.
QString family_for(const std::string& family);

// True when "i", "W", "0", "." and " " all advance by the same width in `font`.
bool has_even_advances(const QFont& font);

// The fixed-pitch font of listings and the result window: the system's fixed font
// when its glyphs are really even, else the first installed family whose are.
QFont fixed_pitch_font();

}  // namespace zv::platform::qt
