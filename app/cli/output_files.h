// The output files of the batch commands as their command lines name them: "-"
// for standard output, no empty name, never the model file itself, and a file
// that cannot be written found out before a run rather than after it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/safe_file.h"

namespace zv::cli {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// True when A and B name one existing file (the same device and inode), whatever
// their spelling, links included.
bool same_file(const std::string& A, const std::string& B);

// Checks the output names of a command against its model: an empty name or one
// naming the model file is refused. 0, or 2 with "WHO: ..." on err; OPTION is how
// the command line gives the name ("--out", or "OUT" for a positional name).
int check_output_names(std::string_view WHO, std::string_view OPTION,
                       const std::vector<std::string>& FILES, const std::string& MODEL,
                       std::ostream& err);

// Whether every file of FILES could be written now (its folder exists and takes
// a new file; an existing device takes bytes). 0, or the first one that cannot,
// in FAILED, with the system's error number.
int probe_outputs(const std::vector<std::string>& FILES, TemporaryWatch* WATCH,
                  std::string& FAILED);

// " FILE (reason)": what a message line gets about a file the system refused;
// without the reason when REASON is 0.
std::string file_and_reason(std::string_view FILE, int REASON);

}  // namespace zv::cli
