// The start of every batch session (a command of zorvek, each run of a sweep):
// the simulation options a fresh session starts from, the switches of the run
// settings, and the model loaded as the Load command does.
#pragma once

#include <string_view>

#include "commands/model_commands.h"
#include "commands/run_settings.h"
#include "session/zvdata.h"

namespace zv {

// Starts a batch session in the fresh ZV: the default simulation options, the
// switches of S, then the model at PATH loaded as the Load command does (which
// sets the method the file names), then the method and absolute tolerance S was
// given, over the file's. The load's outcome; its message, if any, is the caller's.
LoadOutcome open_batch_session(ZVDATA& zv, const RunSettings& s, std::string_view path);

}  // namespace zv
