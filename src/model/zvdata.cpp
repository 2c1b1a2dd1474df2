/*
 * Releases the built model, the dialog tables and then ACTMOD, in that order.
 */
#include "model/zvdata.h"

#include "model/model_builder.h"

namespace zv {

ZVDATA::~ZVDATA() {
  discard_built_model(*this);
  release_dialog_tables(*this);
  release_model(HEAP, ACTMOD);
}

}  // namespace zv
