// Builds a real model from equation texts for tests, as the model dialog does.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "session/zvdata.h"

namespace zv::testing_support {

// Makes the equations the active model; every variable starts at 0.
inline void define_model(ZVDATA& zv, std::initializer_list<const char*> equations) {
  ASSERT_TRUE(begin_model_build(zv, false));
  int i = 0;
  for (const char* e : equations) zv.DPTR->DGLTAB[i++] = e;
  const BuildOutcome out = build_model(zv, *zv.DPTR);
  ASSERT_EQ(out.code, ERROK) << "equation " << out.equation;
  accept_built_model(zv);
  for (int v = 0; v < zv.ACTMOD.NOFVAR; ++v) zv.ACTMOD.VDESCR[v].VDEFINED = true;
}

// Index of a variable of the active model.
inline int var(const ZVDATA& zv, const char* name) {
  std::int16_t idx = -1;
  EXPECT_TRUE(LOOKVAR(zv.ACTMOD, name, idx)) << name;
  return idx;
}

// Sets the start value of a state or parameter.
inline void set_start(ZVDATA& zv, const char* name, double value) {
  const int i = var(zv, name);
  zv.ACTMOD.SVECTOR[i] = value;
  zv.ACTMOD.VDESCR[i].VSTART.DIG = value;
}

}  // namespace zv::testing_support
