// zorvek convert IN OUT: a model from one format into the other, by the
// extension of OUT: ".zvm" the readable form, anything else a .MOD file. The model
// is loaded as the Load command loads it and written as Save writes it.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "base/safe_file.h"
#include "base/text_encoding.h"
#include "cli/batch_host.h"
#include "cli/commands.h"
#include "cli/run_options.h"
#include "commands/batch_session.h"
#include "files/model_file.h"
#include "files/readable_model.h"
#include "model/model_builder.h"

namespace zv::cli {
namespace {

struct ConvertOptions {
  RunSettings run;  // the model and the language
  std::string out;
};

// The model of ZV in the format OUT names, as bytes; NOTES gets what does not
// convert exactly.
std::string converted_text(const ZVDATA& zv, const std::string& out,
                           std::vector<std::string>& notes) {
  if (is_readable_model_name(out)) return readable_model_text(zv, notes);
  note_settings_a_mod_file_loses(zv, notes);
  return model_file_text(zv);
}

// Writes BYTES to OUT whole or not at all; 0, or 1 with the message on err.
int write_whole(ZVDATA& zv, const std::string& out, const std::string& bytes, std::ostream& err) {
  SafeFileWriter file;
  if (!file.open(out)) {
    err << "zorvek convert: ";
    print_message(err, zv, ERRMODSAVE, out, SEVERE);
    return 1;
  }
  file.write(bytes);
  if (file.commit() != SafeCommit::DONE) {
    err << "zorvek convert: ";
    print_message(err, zv, ERRMODSPACE, out, SEVERE);
    return 1;
  }
  return 0;
}

int convert(const ConvertOptions& o, std::ostream& err) {
  if (o.out.empty() || o.out == o.run.model) {
    err << "zorvek convert: OUT must name another file than the model\n";
    return 2;
  }
  BatchSession s(err);
  ZVDATA& zv = s.zv;
  INITSIMDESCR(zv.SDESCR);
  apply_session_switches(zv, o.run);
  const LoadOutcome lo = load_model_as_written(zv, o.run.model);
  err << load_outcome_text(zv, lo);
  if (!lo.loaded) return 2;
  // A model larger than a .MOD file holds stays in the readable form.
  if (const MSGCODE room = modfile_room(zv.ACTMOD);
      room != ERROK && !is_readable_model_name(o.out)) {
    err << "zorvek convert: ";
    print_message(err, zv, room, o.out, SEVERE);
    return 1;
  }
  // A model whose policy does not check is still converted whole.
  std::vector<std::string> notes;
  const std::string bytes = converted_text(zv, o.out, notes);
  for (const std::string& n : notes)
    err << "zorvek convert: warning: " << o.run.model << ": " << n
        << " (converting back gives another file)\n";
  return write_whole(zv, o.out, bytes, err);
}

}  // namespace

Subcommand add_convert_command(CLI::App& program) {
  auto o = std::make_shared<ConvertOptions>();
  CLI::App* cmd = program.add_subcommand(
      "convert", "convert a model between the .MOD file and the readable form (.zvm)");
  o->run.command = "convert";
  cmd->add_option("IN", o->run.model, "the model file (.MOD or .zvm)")->required()->type_name("IN");
  cmd->add_option("OUT", o->out, "the file to write: .zvm the readable form, else a .MOD file")
      ->required()
      ->type_name("OUT");
  add_language_option(*cmd, o->run.language);
  cmd->footer(
      "A .MOD file converted to .zvm and back is the same file, byte for byte, when\n"
      "Zorvek wrote it; a readable model converted to .MOD and back is the same model.\n"
      "The readable form is described in docs/model_format.md.");
  return {cmd, [o](std::ostream&, std::ostream& err) { return convert(*o, err); }};
}

}  // namespace zv::cli
