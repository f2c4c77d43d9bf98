// The expression evaluator, and the one place its behaviour is written down:
// interpret_calc and calc_evalue, arithmetic on decimal numbers in single
// precision with the historic reading rules; calc_calcule, ordinary
// arithmetic in double precision; calc_message, each status's text.
#ifndef TAVORIN_TOOLKIT_CALC_CALC_H_
#define TAVORIN_TOOLKIT_CALC_CALC_H_

// The reserved results, typed: an enum holds integers only, and a static
// const float means the same in C and C++.
static const float CALC_ERREUR = 12345678.0f;
static const float CALC_VIDE = 1111111.0f;

#ifdef __cplusplus
extern "C" {
#endif

// Evaluates + - * / and parentheses in `text`, cut at its last line end.
// When `text` is empty the user types the expression instead, through
// nomajloc_interpret_calc (toolkit/editor/editor.h) into chfunc; a typed
// line holding q or Q ends the process there with status 0.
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
float interpret_calc(const char* text);

// What calc_evalue and calc_calcule report. The comments give calc_evalue's
// meaning of each; calc_calcule's are listed with its contract below.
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
  CALC_STATUT_DEBORDEMENT,  // the result is infinite or not a number
  CALC_STATUT_OPERATEUR     // calc_calcule: an operator or the end expected,
                            // a number or "(" came
};

// For a text the program did not type (a formula from a file, a cell):
// evaluates `text` with the reading rules and arithmetic of interpret_calc,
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

// Evaluates `texte` as ordinary arithmetic in IEEE double precision:
//   expression = terme { ("+" | "-") terme }
//   terme      = facteur { ("*" | "/") facteur }
//   facteur    = ("+" | "-") facteur | nombre | "(" expression ")"
// Equal precedence groups left to right (7-2-1 is 4, 8/4/2 is 1); a sign
// applies to the factor after it (-(2+3) is -5, --3 is 3, 2*-3 is -6). A
// nombre is digits, then optionally one "." or "," and more digits (7. is
// 7, 1,5 is 1.5; .5, exponents and thousands separators are refused); its
// value is the decimal number correctly rounded to the nearest double,
// whatever the locale. Spaces and tabs between tokens are ignored (a space
// inside a number ends it); one line end ("\n" or "\r\n") at the very end is
// ignored, any other CR or LF is a symbol. Each operation is rounded once,
// in the grammar's order, -0 and 0*-1 are negative zero.
//
// Returns CALC_OK and stores the value in *valeur (when not null), which is
// then always finite; on any other status *valeur is left as it was. When
// `colonne` is not null, *colonne is 0 for CALC_OK and CALC_STATUT_VIDE,
// else the 1-based byte position in `texte` of what was met (the end of the
// text counts as the position after its last character, the final line end
// left out; capped at INT_MAX):
//   CALC_STATUT_VIDE         only spaces, tabs and the final line end, or
//                            a null `texte`;
//   CALC_STATUT_SYMBOLE      a character outside the grammar (1.2.3 at 4,
//                            .5 at 1, a letter, a CR);
//   CALC_STATUT_OPERANDE     an operand expected, an operator, ")" or the
//                            end came (1+ at 3, () at 2, 2*/3 at 3);
//   CALC_STATUT_OPERATEUR    an operator or the end expected, a number or
//                            "(" came (2(3) at 2, (2)3 at 4, 1 2 at 3);
//   CALC_STATUT_ORDRE        a ")" with no "(" open (1) at 2);
//   CALC_STATUT_PARENTHESES  the end with a "(" still open: the last one
//                            left open ((1+(2) at 1);
//   CALC_STATUT_LONGUEUR     more than 1000 "(" open at once: the first "("
//                            past that;
//   CALC_STATUT_DIVISION     a divisor equal to zero, either sign: its "/";
//   CALC_STATUT_DEBORDEMENT  a number or an operation whose value is not
//                            finite: the number's first digit, or the
//                            operator.
// The whole text is read first and its first syntax fault from the left
// decides; only then does the first arithmetic fault, in the grammar's
// order, decide (1/0+x is a symbol, 1/0+1/0 a division at 2). Any length is
// accepted. It never writes, pauses, reads or ends the process, allocates
// nothing and keeps no state: safe from several threads at once. It uses
// about 48 KiB of stack for the parentheses. Example:
//   double v; int col;
//   calc_calcule("12,5*3 + 4", &v, &col)  gives CALC_OK, v 41.5;
//   calc_calcule("2*(3+)", &v, &col)      gives CALC_STATUT_OPERANDE, col 6.
int calc_calcule(const char* texte, double* valeur, int* colonne);

// A short French text (Latin-1, no line end, to be written through the
// accent hook) for a status of calc_calcule or calc_evalue: "" for CALC_OK,
// a different text for each status, a general text for any other value.
// The text is static: never freed nor changed.
const char* calc_message(int statut);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // TAVORIN_TOOLKIT_CALC_CALC_H_
