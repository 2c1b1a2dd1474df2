// The readable model format both ways. The input is read as a readable model;
// one that loads is written back as readable text, which must read into the same
// .MOD file. The input is also read as a .MOD file; one that loads, converted to
// readable text and back, must give the same .MOD file byte for byte, whenever
// the writer said the conversion is exact.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/model_file.h"
#include "files/readable_model.h"
#include "fuzz_support.h"
#include "session/random_values.h"

namespace zv::fuzzing {
namespace {

// A session that loads BYTES (readable or .MOD) and takes the model as active.
struct Session {
  std::unique_ptr<ZVDATA> zv = std::make_unique<ZVDATA>();
  bool active = false;

  Session(std::string_view bytes, bool readable) {
    seed_random(*zv, 1);
    ZV_FUZZ_CHECK(begin_model_build(*zv, false), "model record");
    zv->GERROR = ERROK;
    if (readable) {
      std::vector<ReadableFault> faults;
      int more = 0;
      load_readable_bytes(*zv, bytes, faults, more);
      ZV_FUZZ_CHECK((zv->GERROR == ERROK) == faults.empty() || zv->GERROR == IFNOTSTABIL,
                    "a refused readable model says why");
      for (const ReadableFault& f : faults)
        ZV_FUZZ_CHECK(f.line > 0 && f.column > 0 && !f.text.empty(), "a fault has its place");
    } else {
      ModelLoadInfo info;
      load_model_bytes(*zv, bytes, info);
    }
    active = zv->GERROR == ERROK || zv->GERROR == IFNOTSTABIL;
    if (active) {
      accept_built_model(*zv);
    } else {
      discard_built_model(*zv);
    }
    zv->GERROR = ERROK;
    zv->WITHPOLITICS = true;
  }
  ~Session() {
    release_model(zv->HEAP, zv->ACTMOD);
    ZV_FUZZ_CHECK(zv->HEAP.live() == 0, "records left behind");
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Converts the active model of FIRST to readable text and back; the .MOD texts of
// both must be the same when the writer noted nothing.
void round_trip(const Session& loaded) {
  // The file as Zorvek writes it: a number typed as "-0.00" reads back as 0 and is
  // then written "0.00", so the exact round trip holds from the written file on.
  const Session first(model_file_text(*loaded.zv), false);
  ZV_FUZZ_CHECK(first.active, "a written model loads");
  std::vector<std::string> notes;
  const std::string readable = readable_model_text(*first.zv, notes);
  if (!notes.empty()) return;
  Session second(readable, true);
  ZV_FUZZ_CHECK(second.active, "the readable text of a model loads");
  const std::string a = model_file_text(*first.zv), b = model_file_text(*second.zv);
  if (a != b) std::fprintf(stderr, "before:\n%s\nafter:\n%s\n", a.c_str(), b.c_str());
  ZV_FUZZ_CHECK(a == b, "readable and back gives the same .MOD file");
  std::vector<std::string> again_notes;
  ZV_FUZZ_CHECK(readable_model_text(*second.zv, again_notes) == readable,
                "the readable text is written the same again");
}

void test_one(std::string_view bytes) {
  {
    Session readable(bytes, true);
    if (readable.active) round_trip(readable);
  }
  Session mod(bytes, false);
  if (mod.active) round_trip(mod);
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::test_one(zv::fuzzing::as_text(data, size));
  return 0;
}
