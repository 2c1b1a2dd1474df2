// The program's own file chooser "FILEIO": a name edit, the matching files, the
// folders to step into and the current folder. Choosing a folder makes it the
// program's current folder, so the next dialog opens where the last one ended.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// Control ids of "FILEIO".
inline constexpr int FD_NAME = 100;
inline constexpr int FD_FOLDER = 101;
inline constexpr int FD_FILES = 102;
inline constexpr int FD_FOLDERS = 103;
inline constexpr int FD_TYPES = 104;  // the list of file types, when offered

// One entry of the file types a dialog offers: its line in both languages and
// the patterns it lists, separated by ";" ("*.zvm;*.MOD").
struct FileType {
  std::string_view english;
  std::string_view german;
  std::string_view patterns;
};

// The types of model files: both formats together, each alone, every file. Load
// offers them all, Save As the two formats (kModelSaveTypes).
inline constexpr FileType kModelFileTypes[] = {
    {"Models (*.zvm *.MOD)", "Modelle (*.zvm *.MOD)", "*.zvm;*.MOD"},
    {"Readable models (*.zvm)", "Lesbare Modelle (*.zvm)", "*.zvm"},
    {"Model files (*.MOD)", "Modelldateien (*.MOD)", "*.MOD"},
    {"All files (*.*)", "Alle Dateien (*.*)", "*.*"},
};
inline constexpr std::span<const FileType> kModelLoadTypes{kModelFileTypes};
inline constexpr std::span<const FileType> kModelSaveTypes{kModelFileTypes + 1, 2};

// The template "FILEIO"; with `with_types` it has the list of file types below.
platform::DialogTemplate file_dialog_template(bool with_types = false);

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
  // Offers `types` in a list, starting on types[chosen]: choosing one lists its
  // files and gives a name typed without extension that type's extension.
  void offer_types(std::span<const FileType> types, int chosen);
  // Before OK takes an existing file other than `own_file`, a question on
  // `platform` asks whether to replace it; No leaves the dialog open.
  void ask_before_replacing(platform::Platform& platform, std::string own_file);

 private:
  void UPDATEFILENAME(platform::DialogHandle& dlg);
  void SELECTFILENAME(platform::DialogHandle& dlg);
  bool UPDATELISTBOXES(platform::DialogHandle& dlg);
  // Takes the patterns of file type `k` as the dialog's pattern and extension.
  void take_type(int k);
  // `path` (no extension typed) with the extension of the first pattern that names
  // an existing file, else of the first pattern.
  std::string with_default_extension(const std::string& path) const;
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
  std::string GPATHNAME;                   // the path being edited
  std::string GEXTENSION;                  // default extension from the start pattern
  std::string GFILESPEC;                   // current pattern or name without folder
  std::vector<std::string> alternatives_;  // the patterns of a type with several, else empty
  std::span<const FileType> types_;        // offered in FD_TYPES; empty: no list
  int type_ = 0;                           // the type chosen
  platform::Platform* replace_question_ = nullptr;  // set: ask before replacing a file
  std::string own_file_;                            // replaced without a question
};

// Runs the file dialog on `pattern` for `mode`; the chosen full path, or nothing
// when the user cancelled.
std::optional<std::string> DOMODIO(ZVDATA& zv, platform::Platform& platform,
                                   std::string_view pattern, IOMODETYPE mode);

// Runs the file dialog for `mode` offering `types`, starting on types[chosen].
std::optional<std::string> DOMODIO(ZVDATA& zv, platform::Platform& platform,
                                   std::span<const FileType> types, int chosen, IOMODETYPE mode);

}  // namespace zv::ui
