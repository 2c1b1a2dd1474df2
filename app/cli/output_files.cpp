/*
 * Checks the output file names of batch commands before a run, and words the system's refusals.
 * check_output_names refuses an empty name, or one that same_file finds is the model file itself,
 * with exit status 2. probe_outputs asks SafeFileWriter about each file and stops at the first
 * refusal. file_and_reason appends a file and its strerror text to a message line.
 */
#include "cli/output_files.h"

#include <sys/stat.h>

#include <cstring>

namespace zv::cli {

bool same_file(const std::string& A, const std::string& B) {
  struct stat a {
  }, b{};
  // A name that stat cannot reach, such as an output not yet created, counts as a different file,
  // so it passes the check.
  if (::stat(A.c_str(), &a) != 0 || ::stat(B.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int check_output_names(std::string_view WHO, std::string_view OPTION,
                       const std::vector<std::string>& FILES, const std::string& MODEL,
                       std::ostream& err) {
  for (const std::string& file : FILES) {
    if (file.empty()) {
      err << WHO << ": " << OPTION << " is empty; name a file\n";
      return 2;
    }
    if (file != kStandardOutput && same_file(file, MODEL)) {
      err << WHO << ": " << OPTION << " " << file << " is the model file " << MODEL
          << " itself; name another file\n";
      return 2;
    }
  }
  return 0;
}

int probe_outputs(const std::vector<std::string>& FILES, TemporaryWatch* WATCH,
                  std::string& FAILED) {
  for (const std::string& file : FILES) {
    if (const int why = SafeFileWriter::probe(file, WATCH); why != 0) {
      FAILED = file;
      return why;
    }
  }
  return 0;
}

std::string file_and_reason(std::string_view FILE, int REASON) {
  std::string text = " " + std::string(FILE);
  if (REASON != 0) text += std::string(" (") + std::strerror(REASON) + ")";
  return text;
}

}  // namespace zv::cli
