// The evaluator's steps, apart from its messages and its input: the token
// table, the tokeniser and the reduction passes.
#ifndef TAVORIN_TOOLKIT_CALC_CALC_INTERNAL_H_
#define TAVORIN_TOOLKIT_CALC_CALC_INTERNAL_H_

#include "toolkit/console/toolkit_internal.h"

namespace tavorin {
namespace calc {

// The longest expression: one line of the line editor. Each character makes
// at most one slot, so the table always has room for every slot.
enum { kMaxChars = kLineBufferSize - 1, kMaxSlots = kMaxChars };

// Slot kinds besides the symbols ( ) * / + - themselves.
const char kValue = '0';  // a number read, or a result in its operator's slot
const char kDead = '#';   // a negation sign, a paired parenthesis, a used operand

// Slots in text order, two parallel arrays, and where each slot's first
// character stands in the text (0-based), so that a fault can be placed.
// Every slot that is not a value holds 0. The three lists hold positions in
// increasing order: the "(" and ")" not paired yet, and the "*" and "/" (set
// to -1 once evaluated).
struct Table {
  char kind[kMaxSlots];
  float value[kMaxSlots];
  int offset[kMaxSlots];
  int n;
  int open[kMaxSlots];
  int open_count;
  int close[kMaxSlots];
  int close_count;
  int ops[kMaxSlots];
  int op_count;
};

enum Fault {
  kNoFault,
  kEmpty,             // nothing to evaluate (not an error for the typed path)
  kUnknownSymbol,     // symbol: the byte
  kUnbalanced,        // counts: open_count and close_count
  kOutOfOrder,        // a ")" with no "(" before it to pair with
  kMissingOperand,    // symbol: the operator
  kDivisionByZero,
  kTooLong,
};

// Where a fault lies: the character concerned and its 0-based place in the
// text, -1 when the fault has no single place (counts, length, emptiness).
struct Place {
  char symbol = '\0';
  int offset = -1;
};

// Turns `text` (at most kMaxChars characters) into `table`. Stops at the
// first unrecognised character and places it.
Fault tokenise(const char* text, Table* table, Place* place);

// Checks that the parentheses pair up: equal counts, then every ")" after
// the "(" it closes. A ")" out of order is placed.
Fault check_parentheses(const Table& table, Place* place);

// Reduces the table in place, innermost group first. The operator without
// an operand, or the "/" whose divisor is zero, is placed.
Fault reduce(Table* table, Place* place);

// The first non-zero slot value (a NaN counts), else the last slot's value.
float take_result(const Table& table);

// One whole evaluation of a text, without input or output: the text is
// refused when longer than a line, cut at its last line end when
// `cut_at_line_end` (a given text; a typed line has none), and then
// tokenised, checked and reduced. On kNoFault `value` is the result; the
// counts of "(" and ")" are kept for the message of kUnbalanced.
struct Evaluation {
  Fault fault = kNoFault;
  Place place;
  int opened = 0;
  int closed = 0;
  float value = 0.0f;
};
Evaluation evaluate(const char* text, bool cut_at_line_end);

}  // namespace calc
}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CALC_CALC_INTERNAL_H_
