// The evaluation of one text, from its length to its result, without input
// or output; and calc_evalue, which reports it as a status and a column.
#include <math.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/calc/calc_internal.h"
#include "toolkit/console/console.h"

namespace tavorin {
namespace calc {

/* The working copy is one line: a longer text is refused whole. A given
   text loses its last line end and what follows it, so "3\n4" is 3. */
Evaluation evaluate(const char* text, bool cut_at_line_end) {
  Evaluation e;
  if (strnlen(text, kMaxChars + 1) > kMaxChars) {
    e.fault = kTooLong;
    return e;
  }
  char copy[kMaxChars + 1];
  strcpy(copy, text);
  if (cut_at_line_end) Efface_n(copy);
  if (copy[0] == '\0') {
    e.fault = kEmpty;
    return e;
  }

  Table table;
  e.fault = tokenise(copy, &table, &e.place);
  if (e.fault == kNoFault) e.fault = check_parentheses(table, &e.place);
  if (e.fault == kNoFault) e.fault = reduce(&table, &e.place);
  e.opened = table.open_count;
  e.closed = table.close_count;
  if (e.fault == kNoFault) e.value = take_result(table);
  return e;
}

}  // namespace calc
}  // namespace tavorin

namespace {

using namespace tavorin::calc;

int status_of(Fault fault) {
  switch (fault) {
    case kNoFault:
      return CALC_OK;
    case kEmpty:
      return CALC_STATUT_VIDE;
    case kUnknownSymbol:
      return CALC_STATUT_SYMBOLE;
    case kUnbalanced:
      return CALC_STATUT_PARENTHESES;
    case kOutOfOrder:
      return CALC_STATUT_ORDRE;
    case kMissingOperand:
      return CALC_STATUT_OPERANDE;
    case kTooLong:
      return CALC_STATUT_LONGUEUR;
    case kDivisionByZero:
      return CALC_STATUT_DIVISION;
  }
  return CALC_STATUT_SYMBOLE;
}

}  // namespace

/* The same steps as interpret_calc, on the given text only: nothing is
   typed, written or waited for. Every value is a value here, the two that
   interpret_calc reserves included; a result that overflowed (an infinity)
   or has no meaning (a NaN) is reported instead, since interpret_calc
   returns it with no word. */
int calc_evalue(const char* text, float* value, int* column) {
  Evaluation e = evaluate(text != nullptr ? text : "", true);
  int status = status_of(e.fault);
  if (status == CALC_OK && !isfinite(e.value)) status = CALC_STATUT_DEBORDEMENT;
  // A fault with no single place has the offset -1: the column 0.
  if (column != nullptr) *column = status == CALC_OK ? 0 : e.place.offset + 1;
  if (status == CALC_OK && value != nullptr) *value = e.value;
  return status;
}
