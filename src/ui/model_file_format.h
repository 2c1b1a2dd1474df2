// Which of the two model formats a file name asks for when the desktop saves: the
// readable form for ".zvm", the model file (.MOD) for every other name.
#pragma once

#include <string_view>

#include "session/zvdata.h"

namespace zv::ui {

// Writes the active model to FILENAME in the format its extension names, whole or
// not at all, as SAVEMODEL writes a .MOD file: GERROR := 118 when the file cannot
// be created, 119 when a write fails, or the writer's own refusal (a model too
// large for a .MOD file); untouched on success.
void save_model_by_extension(ZVDATA& zv, std::string_view FILENAME);

}  // namespace zv::ui
