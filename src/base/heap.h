// The one place where the variable-size records of a model (and the chart store)
// are created and released. An allocation that fails yields an empty reference;
// a test can make the n-th allocation fail to reach every out-of-memory path.
#pragma once

#include <cstdint>
#include <new>

#include "base/model_types.h"

namespace zv {

class Heap {
 public:
  // Makes the n-th allocation from now on fail (1 = the next one); 0 never fails.
  void fail_nth(std::int64_t n) { fail_countdown_ = n; }
  // Makes every allocation from now on fail (or none again, with false).
  void fail_all(bool on) { fail_all_ = on; }
  // True while the failure asked for by fail_nth has not come yet: the work since
  // made fewer allocations than that.
  bool failure_pending() const { return fail_countdown_ > 0; }
  // Records created and not yet released; tests use it to find leaks.
  std::int64_t live() const { return live_; }

  // A value-initialised T, or nullptr when the allocation fails.
  template <class T>
  T* make() {
    if (should_fail()) return nullptr;
    T* p = new (std::nothrow) T();
    if (p) ++live_;
    return p;
  }

  // Releases *p (if any) and empties the reference.
  template <class T>
  void release(T*& p) {
    if (!p) return;
    delete p;
    p = nullptr;
    --live_;
  }

 private:
  bool should_fail() {
    if (fail_all_) return true;
    if (fail_countdown_ > 0 && --fail_countdown_ == 0) return true;
    return false;
  }

  std::int64_t fail_countdown_ = 0;
  bool fail_all_ = false;
  std::int64_t live_ = 0;
};

CSPTRTYPE GETCSPTR(Heap& heap);
void PUTCSPTR(Heap& heap, CSPTRTYPE& P);
RANDDESCRPTR GETRANDPTR(Heap& heap);
void PUTRANDPTR(Heap& heap, RANDDESCRPTR& P);
CONDPTRTYPE GETCOND(Heap& heap);
void PUTCOND(Heap& heap, CONDPTRTYPE& P);
VSTATERECPTRTYPE GETVSTATEREC(Heap& heap);
EQSTATERECPTRTYPE GETEQSTATEREC(Heap& heap);
void PUTVSTATEREC(Heap& heap, VSTATERECPTRTYPE& P);
void PUTEQSTATEREC(Heap& heap, EQSTATERECPTRTYPE& P);
void PUTSINGLEVSTATES(Heap& heap, VSTATEREC& P);
void PUTSINGLEEQSTATES(Heap& heap, EQSTATEREC& P);
VSTATEPTRTYPE GETVSTATE(Heap& heap);
EQSTATEPTRTYPE GETEQSTATE(Heap& heap);
void PUTVSTATE(Heap& heap, VSTATEPTRTYPE& P);
void PUTEQSTATE(Heap& heap, EQSTATEPTRTYPE& P);
// A new model record in the empty state (before INITMOD), or nullptr.
MODDESCRPTR GETMODDESCR(Heap& heap);
void PUTMODDESCR(Heap& heap, MODDESCRPTR& P);

}  // namespace zv
