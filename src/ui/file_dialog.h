// The program's own file chooser "FILEIO": a name edit, the matching files, the
// folders to step into and the current folder. Choosing a folder makes it the
// program's current folder, so the next dialog opens where the last one ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Control ids of "FILEIO".
inline constexpr int FD_NAME = 100;
inline constexpr int FD_FOLDER = 101;
inline constexpr int FD_FILES = 102;
inline constexpr int FD_FOLDERS = 103;

// The template "FILEIO".
platform::DialogTemplate file_dialog_template();

// The dialog caption for a file operation (English or German); "FileIO" for the
// modes no command uses.
std::string_view file_dialog_caption(LANGUAGETYPE language, IOMODETYPE mode);

// The part of `path` after its last separator, or the whole path.
std::string_view GETFILENAME(std::string_view path);
// The name's extension from its first "." on; empty when it has none.
std::string_view GETEXTENSION(std::string_view path);

// The dialog procedure. Starts on `pattern` (with an optional folder, such as
// "*.MOD"); on OK, chosen() is the full path of the file.
class FILEDIALOG : public platform::DialogProcedure {
 public:
  FILEDIALOG(ZVDATA& zv, std::string pattern, std::string caption);
  void initialise(platform::DialogHandle& dlg) override;
  void command(platform::DialogHandle& dlg, int id, platform::Notification what) override;
  const std::string& chosen() const { return GFILEPATH; }
  // Before OK takes an existing file other than `own_file`, a question on
  // `platform` asks whether to replace it; No leaves the dialog open.
  void ask_before_replacing(platform::Platform& platform, std::string own_file);

 private:
  void UPDATEFILENAME(platform::DialogHandle& dlg);
  void SELECTFILENAME(platform::DialogHandle& dlg);
  bool UPDATELISTBOXES(platform::DialogHandle& dlg);
  void ok(platform::DialogHandle& dlg);
  // Beeps, says `why` the name cannot be taken, and gives it back to the user to correct.
  void refuse(platform::DialogHandle& dlg, const std::string& why);
  // What is wrong with `path`, a full path OK could not take: too long, or its
  // folder missing, not a folder or unreadable.
  std::string why_not_usable(const std::string& path) const;
  // False when the user would rather not replace the existing file `path`.
  bool may_write(const std::string& path);

  ZVDATA& zv_;
  std::string GFILEPATH;  // in: the start pattern; out: the chosen path
  std::string caption_;
  std::string GPATHNAME;                            // the path being edited
  std::string GEXTENSION;                           // default extension from the start pattern
  std::string GFILESPEC;                            // current pattern or name without folder
  platform::Platform* replace_question_ = nullptr;  // set: ask before replacing a file
  std::string own_file_;                            // replaced without a question
};

// Runs the file dialog on `pattern` for `mode`; the chosen full path, or nothing
// when the user cancelled.
std::optional<std::string> DOMODIO(ZVDATA& zv, platform::Platform& platform,
                                   std::string_view pattern, IOMODETYPE mode);

}  // namespace zv::ui
