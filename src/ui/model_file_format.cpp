#include "ui/model_file_format.h"

#include <string>
#include <vector>

#include "base/safe_file.h"
#include "files/model_file.h"
#include "files/readable_model.h"

namespace zv::ui {

void save_model_by_extension(ZVDATA& zv, std::string_view FILENAME) {
  if (!is_readable_model_name(FILENAME)) {
    SAVEMODEL(zv, FILENAME);
    return;
  }
  // Notes on what the readable form holds only nearly (blanks around a text) are
  // for zorvek convert; a save writes the model as the form holds it.
  std::vector<std::string> notes;
  const std::string text = readable_model_text(zv, notes);
  SafeFileWriter out;
  if (!out.open(FILENAME)) {
    zv.GERROR = ERRMODSAVE;
    return;
  }
  out.write(text);
  if (out.commit() != SafeCommit::DONE) zv.GERROR = ERRMODSPACE;
}

}  // namespace zv::ui
