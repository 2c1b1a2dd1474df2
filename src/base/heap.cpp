/*
 * Gets and releases each kind of model record through one Heap, so every allocation can be made to
 * fail and live() counts what is still held. Releasing a state record frees its NODE chain before
 * the record itself.
 */
#include "base/heap.h"

namespace zv {
namespace {

// Releases a whole statement chain, element by element.
template <class Node>
void release_chain(Heap& heap, Node*& first) {
  // NEXT is read before release, which deletes the node and empties the reference; first ends as
  // nullptr.
  while (first) {
    Node* next = first->NEXT;
    heap.release(first);
    first = next;
  }
}

}  // namespace

CSPTRTYPE GETCSPTR(Heap& heap) { return heap.make<CSTABTYPE>(); }
void PUTCSPTR(Heap& heap, CSPTRTYPE& P) { heap.release(P); }

RANDDESCRPTR GETRANDPTR(Heap& heap) { return heap.make<RANDDESCR>(); }
void PUTRANDPTR(Heap& heap, RANDDESCRPTR& P) { heap.release(P); }

CONDPTRTYPE GETCOND(Heap& heap) { return heap.make<CONDREC>(); }
void PUTCOND(Heap& heap, CONDPTRTYPE& P) { heap.release(P); }

VSTATERECPTRTYPE GETVSTATEREC(Heap& heap) { return heap.make<VSTATEREC>(); }
EQSTATERECPTRTYPE GETEQSTATEREC(Heap& heap) { return heap.make<EQSTATEREC>(); }

void PUTVSTATEREC(Heap& heap, VSTATERECPTRTYPE& P) {
  // A null record is left alone; otherwise its chain goes first, since it is reached only through
  // the record.
  if (!P) return;
  release_chain(heap, P->NODE);
  heap.release(P);
}

void PUTEQSTATEREC(Heap& heap, EQSTATERECPTRTYPE& P) {
  if (!P) return;
  release_chain(heap, P->NODE);
  heap.release(P);
}

// Frees only the chain and keeps the record itself.
void PUTSINGLEVSTATES(Heap& heap, VSTATEREC& P) { release_chain(heap, P.NODE); }
void PUTSINGLEEQSTATES(Heap& heap, EQSTATEREC& P) { release_chain(heap, P.NODE); }

VSTATEPTRTYPE GETVSTATE(Heap& heap) {
  VSTATEPTRTYPE p = heap.make<VONESTATE>();
  // A new state starts at index -1; a failed allocation is returned as nullptr.
  if (p) p->VIDX = -1;
  return p;
}

EQSTATEPTRTYPE GETEQSTATE(Heap& heap) {
  EQSTATEPTRTYPE p = heap.make<EQONESTATE>();
  if (p) p->EQIDX = -1;
  return p;
}

void PUTVSTATE(Heap& heap, VSTATEPTRTYPE& P) { heap.release(P); }
void PUTEQSTATE(Heap& heap, EQSTATEPTRTYPE& P) { heap.release(P); }

MODDESCRPTR GETMODDESCR(Heap& heap) { return heap.make<MODDESCR>(); }
void PUTMODDESCR(Heap& heap, MODDESCRPTR& P) { heap.release(P); }

}  // namespace zv
