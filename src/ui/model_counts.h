// Counts of the active model that the frame's menu and double-click rules test.
#pragma once

#include "model/model_types.h"

namespace zv::ui {

// Number of filled slots of a condition or policy table (gaps allowed).
template <typename Table>
int filled_slots(const Table& table) {
  int n = 0;
  for (const auto* entry : table)
    if (entry) ++n;
  return n;
}

inline int condition_count(const MODDESCR& m) { return filled_slots(m.CONDTAB); }
inline int value_change_count(const MODDESCR& m) { return filled_slots(m.VSTATETAB); }
inline int equation_change_count(const MODDESCR& m) { return filled_slots(m.EQSTATETAB); }
// Index of the last equation; -1 for an empty model.
inline int last_equation(const MODDESCR& m) { return m.equation_count() - 1; }

}  // namespace zv::ui
