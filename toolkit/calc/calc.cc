// interpret_calc: takes the expression (given or typed), runs the steps, and
// turns a fault into its message, the pause and the error result.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/calc/calc_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"
#include "toolkit/unicode/unicode.h"

namespace {

using namespace tavorin::calc;

// The messages are composed whole as Latin-1 text and written through the
// accent hook, so that their accented letters come out right on a Latin-1
// and on a UTF-8 terminal alike. A message holds at most 80 bytes.
void write_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_message(const char* format, ...) {
  char message[128];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  putsacc(message);
}

// The unrecognised symbol as shown: the byte itself, except on a UTF-8
// terminal when the byte begins a well-formed UTF-8 character of the text
// (an "é" typed there is two bytes): then the whole character. `at` is the
// symbol's place in the text.
void symbol_text(const char* at, char* shown) {
  size_t length = terminal_utf8() ? utf8_car(at, strnlen(at, 4), nullptr) : 1;
  if (length == 0) length = 1;
  memcpy(shown, at, length);
  shown[length] = '\0';
}

// Writes the message of the evaluation's fault, pauses, and gives the error
// result. `text` is the expression the fault was placed in.
float fail(const Evaluation& e, const char* text) {
  switch (e.fault) {
    case kUnknownSymbol: {
      // Every byte from 0x80 up is unrecognised, so such a symbol is the
      // first of them in the text.
      char shown[5] = {e.place.symbol, '\0'};
      if (static_cast<unsigned char>(e.place.symbol) >= 0x80 && e.place.offset >= 0) {
        symbol_text(text + e.place.offset, shown);
      }
      write_message("Erreur: le symbole %s n'est pas reconnu", shown);
      break;
    }
    case kUnbalanced:
      write_message("Erreur: %d parenth\xe8ses ouvertes, %d parenth\xe8ses fermees", e.opened,
                    e.closed);
      break;
    case kOutOfOrder:
      write_message("Erreur: parenth\xe8ses dans le mauvais ordre");
      break;
    case kMissingOperand:
      write_message("Erreur: l'op\xe9rateur %c n'a pas d'op\xe9rande", e.place.symbol);
      break;
    case kTooLong:
      write_message("Erreur: l'expression d\xe9passe %d caract\xe8res", kMaxChars);
      break;
    case kDivisionByZero:
      puts("Erreur: Division par 0 !!!");
      break;
    case kNoFault:
    case kEmpty:
      break;
  }
  Pause();
  return CALC_ERREUR;
}

}  // namespace

/* The steps themselves are shared with calc_evalue (evaluate.cc), so that
   both give the same value, bit for bit; this call adds the typed input, the
   messages with their pause and the reserved results. */
float interpret_calc(const char* text) {
  // An empty text: the user types the expression (a q or Q there ends the
  // program). Otherwise the given text, cut at its last line end.
  bool typed = text[0] == '\0';
  const char* source = typed ? nomajloc_interpret_calc(chfunc) : text;

  // A text longer than a line is refused rather than cut, so that no part
  // of an expression is silently lost. Nothing to evaluate gives the
  // empty-expression result, silently. Otherwise the first fault met
  // (tokenising, then the parentheses, then the reduction) ends the call.
  Evaluation e = evaluate(source, !typed);
  if (e.fault == kEmpty) return CALC_VIDE;
  if (e.fault != kNoFault) return fail(e, source);
  return e.value;
}
