// The expression evaluator: arithmetic on decimal numbers with + - * / and
// parentheses, computed in IEEE single precision.
//
// interpret_calc evaluates `text`, cut at its last line end. When `text` is
// empty the user types the expression instead, through
// nomajloc_interpret_calc (toolkit/editor/editor.h) into chfunc; a typed line
// holding q or Q ends the process there with status 0.
//
// Reserved results (exact single-precision values; a genuine result equal to
// one of them cannot be told apart):
//   CALC_ERREUR (12345678.0)  an error: a message was written and the user
//                             pressed Enter;
//   CALC_VIDE (1111111.0)     an empty expression: nothing was written, no
//                             pause.
//
// A successful evaluation writes nothing. Every error writes one French
// message on standard output, then calls Pause ("..." until Enter):
//   "Erreur: le symbole %c n'est pas reconnu"          a character other than
//       a digit, ( ) * / + - or a "." inside a number (the byte itself);
//   "Erreur: %d parenth\xe8ses ouvertes, %d parenth\xe8ses fermees"
//       the counts of "(" and ")" differ;
//   "Erreur: parenth\xe8ses dans le mauvais ordre"       a ")" comes before
//       any "(" it could close;
//   "Erreur: l'op\xe9rateur %c n'a pas d'op\xe9rande"     an operator lacks a
//       value on one side;
//   "Erreur: l'expression d\xe9passe 254 caract\xe8res"   a given text longer
//       than a line (its line end counts);
//   "Erreur: Division par 0 !!!\n"                       a divisor is zero.
// Only the division message ends with a line end. The messages are shown in
// the terminal's charset (console.h, the accent hook): on a UTF-8 terminal
// the accented letters come in UTF-8, and a symbol from 0x80 up is shown as
// the whole UTF-8 character it begins in the text, or as its Latin-1 letter.
//
// Reading rules a caller may meet: "-" after a number subtracts; anywhere
// else it negates the next number read, wherever that stands (-(2+3) is 1),
// and signs do not cancel (--3 is -3). Values side by side with no operator
// between them are dropped two at a time ((2)-3 and 2(3) are 0). A number
// runs over every digit and "." (1.2.3 is 1.2). Overflow gives an infinity
// and an invalid operation a NaN, without a message.
//
// Not reentrant: the typed path writes chfunc and the input history.
//
// calc_evalue is the same evaluator for a text the program did not type (a
// formula from a file, a cell): it reports instead of writing, pausing or
// reading the keyboard, and every value is a value.
#ifndef TAVORIN_TOOLKIT_CALC_CALC_H_
#define TAVORIN_TOOLKIT_CALC_CALC_H_

// The reserved results, typed: an enum holds integers only, and a static
// const float means the same in C and C++.
static const float CALC_ERREUR = 12345678.0f;
static const float CALC_VIDE = 1111111.0f;

#ifdef __cplusplus
extern "C" {
#endif

float interpret_calc(const char* text);

// What calc_evalue reports.
enum {
  CALC_OK = 0,              // *value is the result, whatever it is (12345678
                            // and 1111111 included)
  CALC_STATUT_VIDE,         // nothing to evaluate: the text is empty once
                            // cut at its last line end
  CALC_STATUT_SYMBOLE,      // an unrecognised character
  CALC_STATUT_PARENTHESES,  // the counts of "(" and ")" differ
  CALC_STATUT_ORDRE,        // a ")" before any "(" it could close
  CALC_STATUT_OPERANDE,     // an operator lacks a value on one side
  CALC_STATUT_LONGUEUR,     // longer than 254 characters (its line end counts)
  CALC_STATUT_DIVISION,     // a divisor is zero
  CALC_STATUT_DEBORDEMENT   // the result is infinite or not a number
};

// Evaluates `text` with the reading rules and arithmetic of interpret_calc,
// giving the same value bit for bit, and returns one of the statuses above.
// It never writes, pauses, reads the keyboard or ends the process, and uses
// neither chfunc nor the history. The text is cut at its last line end as
// interpret_calc cuts it; an empty text (or a null pointer) is
// CALC_STATUT_VIDE: nothing is typed. On CALC_OK the result is stored in
// *value; on any other status *value is left as it was. When `column` is
// not null, *column is the 1-based position in `text` of the character at
// fault (the unrecognised character, the operator without an operand, the
// ")" out of order, the "/" whose divisor is zero), or 0 when there is none
// (success, emptiness, counts, length, overflow). The first fault met
// decides, in the order of interpret_calc's messages: the characters, then
// the parentheses, then the operations from the innermost group out.
// Either pointer may be null. Example:
//   float v; int col;
//   calc_evalue("2*(3+)", &v, &col)  gives CALC_STATUT_OPERANDE, col 5.
int calc_evalue(const char* text, float* value, int* column);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // TAVORIN_TOOLKIT_CALC_CALC_H_
