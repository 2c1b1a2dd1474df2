/*
 * A file chooser built from a name field, the current folder, a file list, a folder list and an
 * optional list of file types. GPATHNAME holds the text being worked on, either a pattern or a
 * path. GFILESPEC holds the pattern last listed, and GFILEPATH holds first the starting pattern
 * and then the path that was chosen. UPDATELISTBOXES lists a folder and makes it the process's
 * current folder. ok decides between entering a folder, listing a pattern and accepting a file,
 * which gets an extension, a folder check and possibly a replace question. DOMODIO builds the
 * procedure, run_file_dialog runs it modally, and only end code 1 yields a path.
 */
#include "ui/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/file_listing.h"
#include "ui/dialog_runner.h"

namespace zv::ui {
namespace {

namespace fs = std::filesystem;
using platform::ControlKind;
using platform::DialogHandle;
using platform::Notification;

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The patterns of "*.zvm;*.MOD", in order; one pattern alone as it is.
std::vector<std::string> split_patterns(std::string_view patterns) {
  // Splits at each ';' with substr reaching to the end when none is left: "*.zvm;*.MOD" gives
  // "*.zvm" and "*.MOD", and the empty pieces of ";;" or a trailing ';' are dropped.
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t semi = patterns.find(';', from);
    const std::string_view one = patterns.substr(from, semi - from);
    if (!one.empty()) out.emplace_back(one);
    if (semi == std::string_view::npos) break;
    from = semi + 1;
  }
  return out;
}

// True when `name` matches any of the patterns of `patterns`.
bool matches_any(std::string_view patterns, std::string_view name) {
  for (const std::string& p : split_patterns(patterns))
    if (platform::wildcard_match(p, name)) return true;
  return false;
}

bool same_letters(std::string_view a, std::string_view b) {
  // Compares without regard to letter case, through unsigned char so that bytes above 127 are
  // passed to tolower as valid values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// `path` (a name without extension) with `ext`: an existing file of that name
// whose extension differs only in letter case ("pred.MOD" for "*.mod") is the
// one meant; otherwise a new name with the extension as the pattern writes it.
std::string with_extension(const std::string& path, const std::string& ext) {
  const fs::path wanted(path);
  const std::string stem = wanted.filename().string();
  std::error_code ec;
  // An exact match is taken before any scan of the folder.
  if (fs::is_regular_file(path + ext, ec)) return path + ext;
  // An unreadable or missing folder sets ec, which ends the scan without an exception and falls
  // back to path + ext.
  fs::directory_iterator it(wanted.parent_path(), fs::directory_options::skip_permission_denied,
                            ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind_ec;
    // The stem must match exactly and only the extension may differ in case: for "pred" and
    // ".mod", "pred.MOD" is taken but "Pred.mod" is not.
    if (name.size() == stem.size() + ext.size() && name.compare(0, stem.size(), stem) == 0 &&
        same_letters(std::string_view(name).substr(stem.size()), ext) &&
        it->is_regular_file(kind_ec))
      return (wanted.parent_path() / name).string();
  }
  return path + ext;
}

// Whether a and b name the same existing file.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // With an error_code, equivalent reports false instead of throwing when either file does not
  // exist.
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

// `typed` as a full path: relative to the current folder, "." and ".." resolved.
std::string expanded(const std::string& typed) {
  std::error_code ec;
  std::string out = fs::absolute(fs::path(typed), ec).lexically_normal().string();
  if (ec) return typed;
  // A typed trailing separator means "this folder"; keep it so OK can tell.
  if (!typed.empty() && typed.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

}  // namespace

// With a type list the dialog grows from 134 to 186 high, and the types list goes below the file
// and folder lists.
platform::DialogTemplate file_dialog_template(bool with_types) {
  platform::DialogTemplate t;
  t.name = "FILEIO";
  t.caption = "FileIO";
  t.x = 20, t.y = 20, t.w = 230, t.h = 134;
  t.controls = {
      {ControlKind::STATIC, -1, "File&name:", 6, 8, 40, 10},
      {ControlKind::EDIT, FD_NAME, "", 50, 6, 174, 12},
      {ControlKind::STATIC, -1, "Directory:", 6, 22, 40, 10},
      {ControlKind::STATIC, FD_FOLDER, "", 50, 22, 174, 10},
      {ControlKind::STATIC, -1, "&Files:", 6, 36, 60, 10},
      {ControlKind::LISTBOX, FD_FILES, "", 6, 47, 80, 82},
      {ControlKind::STATIC, -1, "&Directories:", 92, 36, 80, 10},
      {ControlKind::LISTBOX, FD_FOLDERS, "", 92, 47, 80, 82},
      {ControlKind::DEFAULT_BUTTON, platform::IDOK, "&OK", 180, 47, 44, 14},
      {ControlKind::BUTTON, platform::IDCANCEL, "&Cancel", 180, 66, 44, 14},
  };
  if (with_types) {
    t.h = 186;
    t.controls.push_back({ControlKind::STATIC, -1, "File &types:", 6, 134, 80, 10});
    t.controls.push_back({ControlKind::LISTBOX, FD_TYPES, "", 6, 145, 166, 36});
  }
  return t;
}

// Any other mode gets the plain caption "FileIO".
std::string_view file_dialog_caption(LANGUAGETYPE language, IOMODETYPE mode) {
  const bool german = language == GERMAN;
  switch (mode) {
    case MODLOAD:
      return german ? "Modell laden" : "Load Model";
    case MODWRITE:
      return german ? "Modell schreiben" : "Write Model";
    case MODSAVE:
      return german ? "Modell speichern" : "Save Model";
    case CHARTSAVE:
      return german ? "Tabellen speichern" : "Save Charts";
    default:
      return "FileIO";
  }
}

std::string_view GETFILENAME(std::string_view path) {
  // The text after the last '/', or the whole text when there is none.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view GETEXTENSION(std::string_view path) {
  const std::string_view name = GETFILENAME(path);
  // The extension runs from the file name's first dot: "a.tar.gz" gives ".tar.gz" and "*.zvm"
  // gives ".zvm". With no dot the result is an empty view at the name's end.
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? name.substr(name.size()) : name.substr(dot);
}

FILEDIALOG::FILEDIALOG(ZVDATA& zv, std::string pattern, std::string caption)
    : zv_(zv), GFILEPATH(std::move(pattern)), caption_(std::move(caption)) {}

void FILEDIALOG::initialise(DialogHandle& dlg) {
  dlg.set_caption(caption_);
  // Paths are kept in FILENAMETYPE: a longer one could not be used afterwards.
  dlg.limit_text(FD_NAME, FNAMELENGTH);
  GPATHNAME = GFILEPATH;
  // GEXTENSION keeps at most four characters, such as ".zvm".
  GEXTENSION = std::string(GETEXTENSION(GPATHNAME)).substr(0, 4);
  // With types, the chosen type's patterns replace the starting pattern before anything is listed.
  if (!types_.empty()) {
    for (const FileType& t : types_)
      dlg.list_add(FD_TYPES, zv_.LANGUAGE == GERMAN ? t.german : t.english);
    dlg.list_set_current(FD_TYPES, type_);
    take_type(type_);
  }
  // When the starting pattern's folder cannot be listed, every file of the current folder is shown
  // instead.
  if (!UPDATELISTBOXES(dlg)) {
    GPATHNAME = "*.*";
    UPDATELISTBOXES(dlg);
  }
  SELECTFILENAME(dlg);
}

void FILEDIALOG::UPDATEFILENAME(DialogHandle& dlg) {
  dlg.set_text(FD_NAME, GPATHNAME);
  dlg.select_all(FD_NAME);
}

void FILEDIALOG::SELECTFILENAME(DialogHandle& dlg) {
  dlg.select_all(FD_NAME);
  dlg.set_focus(FD_NAME);
}

bool FILEDIALOG::UPDATELISTBOXES(DialogHandle& dlg) {
  const std::string pattern(GETFILENAME(GPATHNAME));
  const std::string folder = GPATHNAME.substr(0, GPATHNAME.size() - pattern.size());
  platform::FolderListing listing;
  std::error_code ec;
  // Several patterns are listed whole and sorted out here.
  const bool several = pattern.find(';') != std::string::npos;
  if (!platform::list_folder(folder.empty() ? fs::current_path(ec).string() : folder,
                             several ? std::string("*") : pattern, listing))
    return false;
  if (several)
    std::erase_if(listing.files, [&](const std::string& f) { return !matches_any(pattern, f); });
  // The listed folder becomes the process's current folder, which is why GPATHNAME can shrink to
  // the bare pattern below; if the change fails, the dialog is left as it was.
  fs::current_path(listing.folder, ec);
  if (ec) return false;
  dlg.set_text(FD_FOLDER, listing.folder);
  dlg.list_clear(FD_FILES);
  for (const std::string& f : listing.files) dlg.list_add(FD_FILES, f);
  dlg.list_clear(FD_FOLDERS);
  for (const std::string& f : listing.folders) dlg.list_add(FD_FOLDERS, f);
  GFILESPEC = pattern;
  GPATHNAME = GFILESPEC;
  UPDATEFILENAME(dlg);
  return true;
}

// The beep comes every time, a message only when there is a reason, and focus always returns to
// the name field.
void FILEDIALOG::refuse(DialogHandle& dlg, const std::string& why) {
  zv_.HOST->beep();
  if (!why.empty()) zv_.HOST->message_box(caption_, why, INFO);
  SELECTFILENAME(dlg);
}

// The checks run in order: a name too long, a parent that is not a folder, a parent that is
// missing; when none of these applies, the folder is taken to be unreadable.
std::string FILEDIALOG::why_not_usable(const std::string& path) const {
  const bool german = zv_.LANGUAGE == GERMAN;
  if (path.size() > FNAMELENGTH)
    return path + (german ? ": der Name ist l\xe4nger als " : ": the name is longer than ") +
           std::to_string(FNAMELENGTH) + (german ? " Zeichen." : " characters.");
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  const bool exists = fs::exists(parent, ec);
  if (exists && !fs::is_directory(parent, ec))
    return parent.string() + (german ? " ist kein Verzeichnis." : " is not a folder.");
  if (!exists)
    return parent.string() +
           (german ? ": dieses Verzeichnis gibt es nicht." : ": there is no such folder.");
  return parent.string() +
         (german ? ": das Verzeichnis kann nicht gelesen werden." : ": the folder cannot be read.");
}

void FILEDIALOG::ok(DialogHandle& dlg) {
  const std::string typed = dlg.text(FD_NAME);
  // Empty text does nothing; the CHANGED handler already disables OK for it.
  if (typed.empty()) return;
  GPATHNAME = expanded(typed);
  // GPATHNAME is not empty here, because expanded gives back the typed text when it fails.
  const bool folder_named = GPATHNAME.back() == '/';
  if (!folder_named && !has_wildcard(GPATHNAME)) {
    std::error_code ec;
    // A typed folder name is entered with the current pattern; if that folder cannot be listed,
    // the name is tried as a file name instead.
    if (fs::is_directory(GPATHNAME, ec)) {
      const std::string as_file = GPATHNAME;
      GPATHNAME = as_file + "/" + GFILESPEC;
      if (UPDATELISTBOXES(dlg)) return;
      GPATHNAME = as_file;
    }
    // Only a name without any extension gets the type's default.
    if (GETEXTENSION(GPATHNAME).empty()) GPATHNAME = with_default_extension(GPATHNAME);
    // A file in a folder that does not exist cannot be read or written.
    const fs::path parent = fs::path(GPATHNAME).parent_path();
    if (!fs::is_directory(parent, ec) || GPATHNAME.size() > FNAMELENGTH) {
      refuse(dlg, why_not_usable(GPATHNAME));
      return;
    }
    // A refused replacement keeps the dialog open with the name selected for editing.
    if (!may_write(GPATHNAME)) {
      SELECTFILENAME(dlg);
      return;
    }
    // GFILEPATH now holds the accepted full path, and end code 1 tells run_file_dialog that a file
    // was chosen.
    GFILEPATH = GPATHNAME;
    dlg.end(1);
    return;
  }
  if (folder_named) GPATHNAME += GFILESPEC;
  if (!UPDATELISTBOXES(dlg)) refuse(dlg, why_not_usable(GPATHNAME));
}

void FILEDIALOG::offer_types(std::span<const FileType> types, int chosen) {
  // The span does not own the types, so the caller's array must outlive the dialog.
  types_ = types;
  // An out-of-range choice is clamped: 5 with three types gives 2, and -1 gives 0.
  type_ = types.empty() ? 0 : std::clamp(chosen, 0, static_cast<int>(types.size()) - 1);
  if (!types.empty()) GFILEPATH = types[static_cast<std::size_t>(type_)].patterns;
}

void FILEDIALOG::take_type(int k) {
  // An index outside the list is ignored, so the type stays as it was.
  if (k < 0 || k >= static_cast<int>(types_.size())) return;
  type_ = k;
  const std::string_view patterns = types_[static_cast<std::size_t>(k)].patterns;
  alternatives_ = split_patterns(patterns);
  GEXTENSION = alternatives_.empty() ? std::string() : std::string(GETEXTENSION(alternatives_[0]));
  // GPATHNAME gets the bare patterns, which UPDATELISTBOXES lists in the current folder.
  GPATHNAME = patterns;
}

std::string FILEDIALOG::with_default_extension(const std::string& path) const {
  std::string first;
  // Only extensions without wildcards are tried, in pattern order, and an existing file wins. With
  // "*.zvm;*.MOD" and "/d/pred", an existing "pred.MOD" (or "pred.mod") is returned; otherwise the
  // result is "/d/pred.zvm".
  for (const std::string& p : alternatives_) {
    const std::string ext(GETEXTENSION(p));
    if (ext.empty() || has_wildcard(ext)) continue;
    const std::string named = with_extension(path, ext);
    std::error_code ec;
    if (fs::is_regular_file(named, ec)) return named;
    if (first.empty()) first = named;
  }
  if (!first.empty()) return first;
  // Without types, a wildcard extension such as ".*" leaves the name as typed.
  if (has_wildcard(GEXTENSION)) return path;
  return with_extension(path, GEXTENSION);
}

void FILEDIALOG::ask_before_replacing(platform::Platform& platform, std::string own_file) {
  // A non-null platform switches the question on, and own_file is the one file that may be
  // overwritten without asking.
  replace_question_ = &platform;
  own_file_ = std::move(own_file);
}

bool FILEDIALOG::may_write(const std::string& path) {
  std::error_code ec;
  // No question is asked when none was set up, when the file is new, or when it is the model's own
  // file; equivalent also matches different spellings of that same file.
  if (!replace_question_ || !fs::exists(path, ec) || same_file(path, own_file_)) return true;
  std::string question = path;
  question +=
      zv_.LANGUAGE == GERMAN ? " existiert bereits. Ersetzen?" : " already exists. Replace it?";
  return show_box(zv_, *replace_question_, question, caption_, platform::MessageIcon::QUESTION,
                  platform::MessageButtons::YES_NO) == platform::MessageAnswer::YES;
}

void FILEDIALOG::command(DialogHandle& dlg, int id, Notification what) {
  switch (id) {
    case platform::IDOK:
      if (what == Notification::CLICKED) ok(dlg);
      break;
    case platform::IDCANCEL:
      if (what == Notification::CLICKED) dlg.end(0);
      break;
    case FD_NAME:
      // OK is enabled only while the name field holds text.
      if (what == Notification::CHANGED) dlg.enable(platform::IDOK, !dlg.text(FD_NAME).empty());
      break;
    case FD_FILES: {
      // A click on a file puts its name in the field, and a double click also acts as OK.
      const int line = dlg.list_current(FD_FILES);
      if (line < 0) break;
      GPATHNAME = dlg.list_text(FD_FILES, line);
      UPDATEFILENAME(dlg);
      if (what == Notification::DOUBLECLICK) ok(dlg);
      break;
    }
    case FD_TYPES: {
      const int line = dlg.list_current(FD_TYPES);
      // A new type is taken only on a selection change to another line.
      if (line < 0 || what != Notification::SELCHANGE || line == type_) break;
      take_type(line);
      if (!UPDATELISTBOXES(dlg)) refuse(dlg, why_not_usable(expanded(GPATHNAME)));
      SELECTFILENAME(dlg);
      break;
    }
    case FD_FOLDERS: {
      const int line = dlg.list_current(FD_FOLDERS);
      if (line < 0) break;
      // A single click on a folder only shows its path with the pattern; a double click enters it.
      GPATHNAME = dlg.list_text(FD_FOLDERS, line) + GFILESPEC;
      if (what == Notification::DOUBLECLICK) {
        if (!UPDATELISTBOXES(dlg)) refuse(dlg, why_not_usable(expanded(GPATHNAME)));
      } else {
        UPDATEFILENAME(dlg);
      }
      break;
    }
    default:
      break;
  }
}

namespace {

// Runs PROC for MODE; the chosen full path, or nothing when the user cancelled.
std::optional<std::string> run_file_dialog(ZVDATA& zv, platform::Platform& platform,
                                           FILEDIALOG& proc, IOMODETYPE mode, bool with_types) {
  // Saving onto another file than the model's own replaces it: the user says so first.
  if (mode == MODSAVE)
    proc.ask_before_replacing(platform, std::string(zv.MODELNAME.view()));
  else if (mode == MODWRITE || mode == CHARTSAVE)
    proc.ask_before_replacing(platform, {});
  // Cancel ends with 0, so only ok's acceptance, which ends with 1, gives a path.
  if (run_modal_dialog(zv, platform, file_dialog_template(with_types), proc) != 1)
    return std::nullopt;
  return proc.chosen();
}

}  // namespace

// A single pattern, with no type list.
std::optional<std::string> DOMODIO(ZVDATA& zv, platform::Platform& platform,
                                   std::string_view pattern, IOMODETYPE mode) {
  FILEDIALOG proc(zv, std::string(pattern), std::string(file_dialog_caption(zv.LANGUAGE, mode)));
  return run_file_dialog(zv, platform, proc, mode, false);
}

std::optional<std::string> DOMODIO(ZVDATA& zv, platform::Platform& platform,
                                   std::span<const FileType> types, int chosen, IOMODETYPE mode) {
  FILEDIALOG proc(zv, {}, std::string(file_dialog_caption(zv.LANGUAGE, mode)));
  proc.offer_types(types, chosen);
  // The type list is added to the template only when there are types to show.
  return run_file_dialog(zv, platform, proc, mode, !types.empty());
}

}  // namespace zv::ui
