#include "commands/name_warnings.h"

#include "base/text_encoding.h"
#include "model/model_builder.h"
#include "model/parser.h"
#include "model/stack_reader.h"

namespace zv {

std::string unreadable_name_reason(std::string_view NAME) {
  // The compiler itself decides: a formula made of the name alone must come out
  // as that one name, read back as a name.
  MSGCODE err = ERROK;
  DGLSTYPE postfix;
  if (MAKERPN(err, NAME, postfix) != 0 || err != ERROK || postfix.view() != std::string(NAME) + " ")
    return "a formula does not read it as a name";
  CSELETYPE e;
  MSGCODE res = ERROK;
  switch (read_postfix_token(NAME, e, res)) {
    case PostfixTokenKind::Name:
      return {};
    case PostfixTokenKind::SystemConstant:
      return "a formula reads the system constant of that name";
    default:
      return "a formula reads it as an operator or a number";
  }
}

std::string unreadable_name_warnings(const ZVDATA& zv, const MODDESCR& M) {
  std::string text;
  for (int i = 0; i < M.equation_count(); ++i) {
    const std::string_view name = M.VDESCR[i].NAME.view();
    // Only names a modeller can give: the builder's own hidden names are not read
    // by typed formulas on purpose.
    if (ISLEGALNAME(name) != ERROK) continue;
    const std::string why = unreadable_name_reason(name);
    if (why.empty()) continue;
    text += latin1_to_utf8(zv.MODELNAME.view()) + ": '" + latin1_to_utf8(name) +
            "' can never be read by a formula (" + why + ")\n";
  }
  return text;
}

}  // namespace zv
