#include "files/configuration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/safe_file.h"
#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "model/model_builder.h"
#include "session/random_values.h"

namespace zv {
namespace {

// The current folder, or empty when it cannot be had or does not fit into
// XGPATH: a cut path would send the list to some other folder.
STR255 current_folder() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return {};
  const std::string_view folder(buf);
  if (folder.size() > STR255::kCapacity) return {};
  return folder;
}

// Creates "ZV.CFG" empty when there is none; an existing file (perhaps just
// unreadable) is never touched.
void create_empty_config() {
  const int fd =
      ::open(std::string(CONFIGNAME).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

// Reads the next line of F without its line end into LINE, keeping no more of it
// than an entry can hold; false at the end of the file.
bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= FILENAMETYPE::kCapacity) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// The configuration file in FOLDER, joined with exactly one separator.
std::string config_path(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path.append(CONFIGNAME);
}

}  // namespace

void READCONFIG(ZVDATA& zv) {
  zv.XGPATH = current_folder();
  zv.GOLDMOD = -1;
  for (auto& entry : zv.OLDMOD) entry.clear();
  std::FILE* f = std::fopen(std::string(CONFIGNAME).c_str(), "rb");
  if (!f) {
    if (errno == ENOENT) create_empty_config();
    return;
  }
  std::string line;
  int count = 0;
  while (count <= MAXOLD && read_line(f, line)) zv.OLDMOD[count++] = line;
  std::fclose(f);
  zv.GOLDMOD = static_cast<std::int16_t>(count - 1);
}

bool WRITECONFIG(const ZVDATA& zv) {
  if (zv.XGPATH.empty()) return false;
  SafeFileWriter out;
  if (!out.open(config_path(zv.XGPATH))) return false;
  for (int k = 0; k <= zv.GOLDMOD && k <= MAXOLD; ++k) out.write_line(zv.OLDMOD[k]);
  return out.commit() == SafeCommit::DONE;
}

void INITALL(ZVDATA& zv, const WindowStartValues& INIT_WINDOW) {
  // Allocation failures already come back as empty references from zv.HEAP.
  READCONFIG(zv);
  zv.GCLEARALL = false;
  set_delim_comma(zv.CHARTOPT, false);
  release_model(zv.HEAP, zv.ACTMOD);  // empties it like INITMOD, without leaking a held model
  zv.GMOD = &zv.ACTMOD;
  INITSIMDESCR(zv.SDESCR);
  zv.CHARTS.GLASTSIM = 0;
  seed_random_from_clock(zv);
  zv.LDESCR.ON = false;
  zv.SIMMODE = INACTIVE;
  zv.CHARTOPT.CHARTIOMODE = CHUNDEF;
  if (INIT_WINDOW) INIT_WINDOW();
  zv.GNOSIMUL = true;
  zv.LNMAX = std::log(1e300);
  zv.GOPT = std::sqrt(720.0);
  zv.GRCHECK = true;
  zv.GRELATIV = true;
  zv.CHARTOPT.GVAR = true;
  zv.CHARTOPT.GCOMMA = true;
  zv.GERROR = ERROK;
  DELALLCHARTS(zv.CHARTS);
  zv.MAGICIDX = 0;
  zv.PCOND = PUNDEFINED;
  zv.GMODAL = false;
  zv.MODELNAME = NEWMODELNAME;
  zv.PD = PDESCRTYPE();
}

}  // namespace zv
