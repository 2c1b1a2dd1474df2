#include "cli/invocation.h"

#include <cctype>
#include <string_view>

#include "files/readable_model.h"

namespace zv::cli {
namespace {

// Options of the desktop program; every other argument asks for a batch command.
bool is_desktop_option(std::string_view arg) { return arg == "--no-splash"; }

// A lone argument naming a model file (not a command or an option) opens the
// desktop program with that model, as the file manager passes it.
bool is_model_file(const Args& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return false;
  const std::string& a = args[0];
  if (a.size() < 5) return false;  // an extension alone names no file
  if (is_readable_model_name(a)) return true;
  std::string ext = a.substr(a.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mod";
}

}  // namespace

Invocation read_invocation(int argc, const char* const* argv) {
  Invocation inv;
  for (int i = 1; i < argc; ++i) {
    if (is_desktop_option(argv[i]))
      inv.startup_picture = false;
    else
      inv.batch.emplace_back(argv[i]);
  }
  if (inv.batch.empty() || is_model_file(inv.batch)) {
    inv.kind = InvocationKind::DESKTOP;
    if (!inv.batch.empty()) inv.model = inv.batch[0];
  } else if (inv.batch[0] == "plot") {
    inv.kind = InvocationKind::DRAWING;
  }
  return inv;
}

}  // namespace zv::cli
