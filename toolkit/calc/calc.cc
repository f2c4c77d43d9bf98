// interpret_calc: takes the expression (given or typed), runs the steps, and
// turns a fault into its message, the pause and the error result.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/calc/calc_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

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
// terminal when the byte begins a whole UTF-8 character of the text (an "é"
// typed there is two bytes): then the whole character, which the hook lets
// through when it is well formed. `at` is the symbol's place in the text.
void symbol_text(const char* at, char* shown) {
  unsigned char lead = static_cast<unsigned char>(at[0]);
  size_t length = 1;
  if (terminal_utf8() && lead >= 0xC0) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  size_t i = 1;
  while (i < length && (static_cast<unsigned char>(at[i]) & 0xC0) == 0x80) ++i;
  if (i < length) length = 1;
  memcpy(shown, at, length);
  shown[length] = '\0';
}

// Writes the message of `fault`, pauses, and gives the error result. `symbol`
// is the character concerned and `text` the expression it was found in; the
// counts are those of "(" and ")".
float fail(Fault fault, const char* text, char symbol, int opened, int closed) {
  switch (fault) {
    case kUnknownSymbol: {
      // Every byte from 0x80 up is unrecognised, so such a symbol is the
      // first of them in the text.
      char shown[5] = {symbol, '\0'};
      const char* at = strchr(text, symbol);
      if (static_cast<unsigned char>(symbol) >= 0x80 && at != nullptr) symbol_text(at, shown);
      write_message("Erreur: le symbole %s n'est pas reconnu", shown);
      break;
    }
    case kUnbalanced:
      write_message("Erreur: %d parenth\xe8ses ouvertes, %d parenth\xe8ses fermees", opened,
                    closed);
      break;
    case kOutOfOrder:
      write_message("Erreur: parenth\xe8ses dans le mauvais ordre");
      break;
    case kMissingOperand:
      write_message("Erreur: l'op\xe9rateur %c n'a pas d'op\xe9rande", symbol);
      break;
    case kTooLong:
      write_message("Erreur: l'expression d\xe9passe %d caract\xe8res", kMaxChars);
      break;
    case kDivisionByZero:
      puts("Erreur: Division par 0 !!!");
      break;
    case kNoFault:
      break;
  }
  Pause();
  return CALC_ERREUR;
}

}  // namespace

float interpret_calc(const char* text) {
  // The working copy: one line. A longer text is refused rather than cut, so
  // that no part of an expression is silently lost.
  char copy[kMaxChars + 1];

  // An empty text: the user types the expression (a q or Q there ends the
  // program). Otherwise the given text, cut at its last line end.
  bool typed = text[0] == '\0';
  const char* source = typed ? nomajloc_interpret_calc(chfunc) : text;
  if (strnlen(source, kMaxChars + 1) > kMaxChars) return fail(kTooLong, "", '\0', 0, 0);
  strcpy(copy, source);
  if (!typed) Efface_n(copy);

  // Nothing to evaluate: the empty-expression result, silently.
  if (copy[0] == '\0') return CALC_VIDE;

  // Tokenise (an unknown character stops here), check that the parentheses
  // pair up, then reduce; the first fault met ends the call.
  Table table;
  char symbol = '\0';
  Fault fault = tokenise(copy, &table, &symbol);
  if (fault == kNoFault) fault = check_parentheses(table);
  if (fault == kNoFault) fault = reduce(&table, &symbol);
  if (fault != kNoFault) return fail(fault, copy, symbol, table.open_count, table.close_count);
  // The result: the first non-zero slot, else the last slot.
  return take_result(table);
}
