// A model file of any content, loaded as the Load command does: LOADMODEL into
// a fresh model record, then the start values, then the model taken as active.
// A model that loads is saved, loaded again and saved again: the two files must
// be the same, so that no save loses what the file held.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/numbers.h"
#include "files/model_file.h"
#include "fuzz_support.h"
#include "session/display_strings.h"
#include "session/random_values.h"
#include "simulation/equation_groups.h"

namespace zv::fuzzing {
namespace {

// A folder of our own for the files of one fuzzing process, removed at its end.
struct Workspace {
  std::string dir;
  Workspace() {
    const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    dir = std::string(base) + "/zv_model_fuzz_XXXXXX";
    ZV_FUZZ_CHECK(::mkdtemp(dir.data()) != nullptr, "temporary folder");
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::string& workspace() {
  static const Workspace ws;
  return ws.dir;
}

std::string work_file(const char* name) { return workspace() + "/" + name; }

void write_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ZV_FUZZ_CHECK(f, "input file");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  ZV_FUZZ_CHECK(std::fclose(f) == 0, "input file");
}

// The codes LOADMODEL may leave for a file it refuses.
bool refusal_code(MSGCODE c) {
  return (c >= PASKAUF && c <= PASEMPTYLINE) || c == CSTCOMSTACKOFLOW || c == CSTINVDXREF ||
         c == ERRINVREDEF || c == ERRTWOPARLOOP || c == ERRLOPINVVALUES || c == ERRMODLOAD ||
         c == ERRNOMODEL || c == ERRINVRANDRANGE || c == ERRTOOMUCHVAR || c == ERRVALTOOBIG;
}

// A model whose file was read whole: loaded, or loaded with a policy that fails.
bool taken(MSGCODE c) { return c == ERROK || c == IFNOTSTABIL; }

// LOADMODEL into a fresh record of ZV; the code it left. A refused file leaves
// the record empty and the options and loop as they were.
MSGCODE load(ZVDATA& zv, const std::string& path) {
  ZV_FUZZ_CHECK(begin_model_build(zv, false), "model record");
  const SIMDESCRTYPE options = zv.SDESCR;
  zv.GERROR = ERROK;
  LOADMODEL(zv, path);
  const MSGCODE code = zv.GERROR;
  if (taken(code) || code == kWinPosBadMode || code == kWinPosUnreadable) {
    check_model(*zv.DPTR, "loaded model");
  } else {
    ZV_FUZZ_CHECK(refusal_code(code), "code of a refused file");
    ZV_FUZZ_CHECK(zv.DPTR->NOFVAR == 0 && zv.HEAP.live() == 1, "refused file leaves nothing");
    ZV_FUZZ_CHECK(zv.SDESCR.TEND.DIG == options.TEND.DIG, "refused file keeps the options");
  }
  return code;
}

// Takes the loaded model as the active one, as the Load command does after its
// start values computed; false (model dropped) when they do not.
bool take(ZVDATA& zv, bool start_values) {
  if (start_values) {
    RESETFUNCVALUES(*zv.DPTR);
    RESETSUBST(*zv.DPTR);
    const MSGCODE code = CALCENDOGEN(zv);
    check_evaluation(zv, 0.0, false, "start values");
    if (code != ERROK) {
      discard_built_model(zv);
      zv.GERROR = ERROK;
      return false;
    }
  }
  accept_built_model(zv);
  return true;
}

// Saves the active model of ZV (policy included) into PATH.
void save(ZVDATA& zv, const std::string& path) {
  zv.WITHPOLITICS = true;
  zv.GERROR = ERROK;
  SAVEMODEL(zv, path);
  ZV_FUZZ_CHECK(zv.GERROR == ERROK, "save");
}

// Everything the file holds of the active model apart from numbers: texts,
// names, kinds, recording, how start values are given, policy, windows.
std::string structure_of(const ZVDATA& zv) {
  const MODDESCR& m = zv.ACTMOD;
  std::string s = m.MNAME.str() + "\n";
  for (int i = 0; i < m.equation_count(); ++i) s += m.DGLTAB[i].str() + "\n";
  for (int i = 0; i < m.NOFVAR; ++i) {
    const VARDESCRTYPE& v = m.VDESCR[i];
    s += v.NAME.str() + " " + std::to_string(v.VTYPE) + std::to_string(v.REC) +
         std::to_string(v.VATTR) + (v.RANDPTR ? std::to_string(v.RANDPTR->RMODE) : "-") + "\n";
  }
  s += "loop " + std::to_string(zv.LDESCR.ON) + " " + std::to_string(zv.LDESCR.REF) + "\n";
  for (const CONDREC* c : m.CONDTAB)
    if (c) s += c->NAME.str() + "@" + c->CSTR.str() + "\n";
  for (const VSTATEREC* r : m.VSTATETAB)
    if (r) s += r->CHAIN.str() + "@" + r->STATES.str() + "\n";
  for (const EQSTATEREC* r : m.EQSTATETAB)
    if (r) s += r->CHAIN.str() + "@" + r->STATES.str() + "\n";
  for (int k = 1; k <= 7; ++k) {
    const WINDESCRTYPE& w = m.WINTAB[k];
    for (int f : {int{w.X}, int{w.Y}, int{w.W}, int{w.H}, int{w.XSCROLL}, int{w.YSCROLL}})
      s += std::to_string(f) + ",";
    s += std::to_string(w.WMODE % 4) + "\n";  // stored as the "was" state
  }
  return s;
}

// The numbers the file holds: options, loop, random parameters and the start
// values that are not computed from others, each exactly (0 and -0 alike).
std::string numbers_of(const ZVDATA& zv) {
  auto text = [](double v) { return shortest_text(v + 0.0); };
  const MODDESCR& m = zv.ACTMOD;
  const SIMDESCRTYPE& o = zv.SDESCR;
  std::string s;
  for (const DIGDOUBLE* d : {&o.TSTART, &o.TEND, &o.TSTEP, &o.MINSTEP, &o.MAXSTEP, &o.STEP,
                             &o.ERRRANGE, &zv.LDESCR.LSTART, &zv.LDESCR.LEND, &zv.LDESCR.LSTEP})
    s += text(d->DIG) + " ";
  for (int i = 0; i < m.NOFVAR; ++i) {
    const VARDESCRTYPE& v = m.VDESCR[i];
    if (v.RANDPTR) {
      s += "R" + text(v.RANDPTR->P1.DIG) + "," + text(v.RANDPTR->P2.DIG) + " ";
    } else if (v.VTYPE != VFUNC && v.VTYPE != VSUBST && v.VATTR != ALOOP) {
      s += text(v.VSTART.DIG) + " ";
    }
  }
  return s;
}

// One session: loads PATH, takes the model (with start values when asked) and
// saves it to SAVE_TO when given; the loader's code.
struct Session {
  std::unique_ptr<ZVDATA> zv = std::make_unique<ZVDATA>();
  MSGCODE code = ERROK;
  bool active = false;

  Session(const std::string& path, bool start_values) {
    seed_random(*zv, 1);
    code = load(*zv, path);
    active = taken(code) && take(*zv, start_values);
    if (!active) discard_built_model(*zv);
  }
  ~Session() {
    release_model(zv->HEAP, zv->ACTMOD);
    ZV_FUZZ_CHECK(zv->HEAP.live() == 0, "records left behind");
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Checks that a saved and loaded model kept what the file said; prints both
// forms when not, so that a failure in a log shows what changed.
void same_structure(const ZVDATA& saved, const ZVDATA& typed) {
  const std::string a = structure_of(saved), b = structure_of(typed);
  if (a != b) {
    std::fputs("typed:\n", stderr);
    std::fwrite(b.data(), 1, b.size(), stderr);
    std::fputs("saved:\n", stderr);
    std::fwrite(a.data(), 1, a.size(), stderr);
  }
  ZV_FUZZ_CHECK(a == b, "save keeps the model");
}

// Loads the fuzzed file; a model that is taken goes through save and load twice.
// What the file said must survive the first save, and its numbers (in the form
// the program writes them) the second.
void load_save_load(std::string_view bytes) {
  const std::string in = work_file("in.MOD"), first = work_file("a.MOD"),
                    second = work_file("b.MOD");
  write_file(in, bytes);
  Session typed(in, true);
  if (!typed.active) return;
  save(*typed.zv, first);
  Session saved(first, false);
  ZV_FUZZ_CHECK(saved.code == typed.code && saved.active, "a saved model loads as it did");
  same_structure(*saved.zv, *typed.zv);
  save(*saved.zv, second);
  Session again(second, false);
  ZV_FUZZ_CHECK(again.code == typed.code && again.active, "a saved model loads as it did");
  same_structure(*again.zv, *typed.zv);
  ZV_FUZZ_CHECK(numbers_of(*again.zv) == numbers_of(*saved.zv), "save keeps the numbers");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::load_save_load(zv::fuzzing::as_text(data, size));
  return 0;
}
