// The historic evaluator (interpret_calc, calc_evalue) from text to
// result, and calc_evalue. Its rules, each heading the step that applies it;
// the text becomes a row of slots that the steps rewrite in place:
//
//   line     a given text longer than 254 characters, its line end counted,
//            is refused; it is cut at its last line end; nothing left is
//            empty.                                             (evaluate)
//   symbol   digits, "." in a number, ( ) * / + -: the first other
//            character is refused.                              (tokenise)
//   number   a digit starts the longest run of digits and "."; its value is
//            the run's leading digits ["." digits], rounded to a float.
//   minus    "-" right after a number subtracts; anywhere else it negates
//            the next number read, wherever it stands (signs do not cancel).
//   pairs    as many "(" as ")", then no ")" before the "(" it closes.
//                                                      (check_parentheses)
//   group    the group closed by the leftmost ")" with the nearest "(" before
//            it first, then the next, the whole row last.        (reduce)
//   product  in a group, each * and / in text order takes the nearest value
//            on each side within it; a side with none, or a zero divisor
//            (either sign), is a fault at that operator.      (products)
//   sum      then the two leftmost values meet the leftmost + or -, wherever
//            it stands; two values with none left are dropped; a + or - left
//            over lacks an operand.                               (sums)
//   result   the first non-zero value left (a NaN counts), else the last
//            slot's.                                       (take_result)
//
// The first fault met decides, in the order line, symbol, pairs, groups.
// Arithmetic is single precision: an overflow gives an infinity and an
// invalid operation a NaN, with no fault (calc_evalue reports them).
#include <math.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/calc/calc_internal.h"
#include "toolkit/console/console.h"

namespace tavorin {
namespace calc {

/* line, then the other rules in order. A longer text is refused whole, so
   that no part of an expression is lost; "3\n4" is 3. */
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
