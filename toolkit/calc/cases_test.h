// The cases interpret_calc and calc_evalue share, in one table per
// behaviour: each text with what interpret_calc returns and writes and what
// calc_evalue reports. calc_test.cc and evaluate_test.cc both run them.
#ifndef TAVORIN_TOOLKIT_CALC_CASES_TEST_H_
#define TAVORIN_TOOLKIT_CALC_CASES_TEST_H_

#include <math.h>

#include <string>
#include <vector>

#include "toolkit/calc/calc.h"

namespace tavorin::testing {

// A status by its name, for failure messages.
inline std::string StatusName(int status) {
  switch (status) {
    case CALC_OK: return "CALC_OK";
    case CALC_STATUT_VIDE: return "CALC_STATUT_VIDE";
    case CALC_STATUT_SYMBOLE: return "CALC_STATUT_SYMBOLE";
    case CALC_STATUT_PARENTHESES: return "CALC_STATUT_PARENTHESES";
    case CALC_STATUT_ORDRE: return "CALC_STATUT_ORDRE";
    case CALC_STATUT_OPERANDE: return "CALC_STATUT_OPERANDE";
    case CALC_STATUT_LONGUEUR: return "CALC_STATUT_LONGUEUR";
    case CALC_STATUT_DIVISION: return "CALC_STATUT_DIVISION";
    case CALC_STATUT_DEBORDEMENT: return "CALC_STATUT_DEBORDEMENT";
    case CALC_STATUT_OPERATEUR: return "CALC_STATUT_OPERATEUR";
  }
  return "unknown status " + std::to_string(status);
}

// What interpret_calc writes for an error: its message, then the pause mark.
inline std::string Symbol(char c) {
  return std::string("Erreur: le symbole ") + c + " n'est pas reconnu...";
}
inline std::string Parentheses(int opened, int closed) {
  return "Erreur: " + std::to_string(opened) + " parenth\xe8ses ouvertes, " +
         std::to_string(closed) + " parenth\xe8ses fermees...";
}
inline std::string Operand(char op) {
  return std::string("Erreur: l'op\xe9rateur ") + op + " n'a pas d'op\xe9rande...";
}
const char kDivision[] = "Erreur: Division par 0 !!!\n...";
const char kOrder[] = "Erreur: parenth\xe8ses dans le mauvais ordre...";
const char kTooLong[] = "Erreur: l'expression d\xe9passe 254 caract\xe8res...";

struct HistoricCase {
  std::string text;
  float value = 0;      // interpret_calc's result, compared bit for bit
  std::string written;  // what interpret_calc writes
  int status = CALC_OK;  // what calc_evalue reports
  int column = 0;
};

// A value, written in silence; calc_evalue gives it too.
inline HistoricCase Value(const std::string& text, float value) {
  HistoricCase c;
  c.text = text;
  c.value = value;
  return c;
}

// An infinity or a NaN, returned in silence; calc_evalue calls it an
// overflow, with no column.
inline HistoricCase Overflow(const std::string& text, float value) {
  HistoricCase c = Value(text, value);
  c.status = CALC_STATUT_DEBORDEMENT;
  return c;
}

// Nothing to evaluate: the empty result in silence.
inline HistoricCase Empty(const std::string& text) {
  HistoricCase c = Value(text, CALC_VIDE);
  c.status = CALC_STATUT_VIDE;
  return c;
}

// An error: interpret_calc writes `written` and gives the error result;
// calc_evalue reports `status` at `column`.
inline HistoricCase Refused(const std::string& text, int status, int column,
                            const std::string& written) {
  HistoricCase c = Value(text, CALC_ERREUR);
  c.status = status;
  c.column = column;
  c.written = written;
  return c;
}

// The reading rules, the arithmetic and the three messages, row by row;
// including the surprising rows that stored habits rely on ((2)-3 is 0,
// -(2+3) is 1, --3 is -3, 2(3) is 0).
inline const std::vector<HistoricCase>& EdgeCases() {
  static const std::vector<HistoricCase> cases = [] {
    const std::string big = "1" + std::string(40, '0');
    std::string sum_of_ones = "-1";
    for (int i = 0; i < 24; ++i) sum_of_ones += "+1";
    volatile float infinity = INFINITY;
    const float nan = infinity - infinity;  // this machine's NaN from inf - inf
    return std::vector<HistoricCase>{
        Value("1+2*3", 7),
        Value("2*3+4*5", 26),
        Value("7-2-1", 4),
        Value("8/4/2", 1),
        Value("2*3/4", 1.5f),
        Value("1-2+3", 2),
        Value("(1+2)*3", 9),
        Value("2*(3+4)*5", 70),
        Value("((2+3)*4)", 20),
        Value("(1+2)*(3+4)", 21),
        Value("2*(1)+(3)*4", 14),
        Value("(8)/(4)/(2)", 1),
        Value("10/(4-2)/5", 1),
        Value("(10)+4/3-(2)+((5))", 14.33333301544189453125f),
        Value("-3+2", -1),
        Value("2*-3", -6),
        Value("-2*-2", 4),
        Value("2--3", 5),
        Value("1-(-2)", 3),
        Value("5-(3)", 2),
        Value("--3", -3),
        Value("2---3", 5),
        Value("-(2+3)", 1),
        Value("-(2-3)", -5),
        Value("-(2*3)", -6),
        Value("-(-3)", -3),
        Value("-0", -0.0f),
        Value("0*-1", 0.0f),
        Value("-", 0),
        Value("(2)-3", 0),
        Value("(1+2)-(3+4)", 0),
        Value("2*(3+4)-1", 0),
        Value("2*(3+4)+-1", 13),
        Value("(2)+-3", -1),
        Value("(2)*-3", -6),
        Value("(2)-3+1", 0),
        Value("2(3)", 0),
        Value("(2)(3)", 0),
        Value("(1)(2)(3)", 3),
        Value("2(3)*4", 0),
        Value("2()", 2),
        Value("()", 0),
        Value("((4)-2.5)", 0),
        Value("1.2.3", 1.2000000476837158203125f),
        Value("7.", 7),
        Value("0.1+0.2", 0.300000011920928955078125f),
        Value("1/3", 0.3333333432674407958984375f),
        Value("16777216+1", 16777216),
        Value("123456789", 123456792),
        // The empty result's value is a value like any other.
        Value("1111111", CALC_VIDE),
        Overflow(big, INFINITY),
        Overflow(big + "-" + big, nan),
        Empty("\n"),
        Empty("\n5"),
        Value("3\n4", 3),
        Refused("3\n4\n", CALC_STATUT_SYMBOLE, 2, Symbol('\n')),
        Refused("1 + 2", CALC_STATUT_SYMBOLE, 2, Symbol(' ')),
        Refused(".5", CALC_STATUT_SYMBOLE, 1, Symbol('.')),
        Refused("2e3", CALC_STATUT_SYMBOLE, 2, Symbol('e')),
        Refused("1/0+x", CALC_STATUT_SYMBOLE, 5, Symbol('x')),
        // Counts that differ have no single place.
        Refused("(1+2", CALC_STATUT_PARENTHESES, 0, Parentheses(1, 0)),
        Refused("1+2))", CALC_STATUT_PARENTHESES, 0, Parentheses(0, 2)),
        Refused("(1/0", CALC_STATUT_PARENTHESES, 0, Parentheses(1, 0)),
        Refused("1/0", CALC_STATUT_DIVISION, 2, kDivision),
        Refused("1/(2-2)", CALC_STATUT_DIVISION, 2, kDivision),
        Refused("1/-0", CALC_STATUT_DIVISION, 2, kDivision),
        Value("0/5", 0),
        Value(sum_of_ones, 23),
    };
  }();
  return cases;
}

// Expressions that have no sound value: each writes its message and the
// pause mark, and gives the error result.
inline const std::vector<HistoricCase>& RefusedCases() {
  static const std::vector<HistoricCase> cases = {
      // A byte from 128 up is written as the byte itself.
      Refused("1+\xe9", CALC_STATUT_SYMBOLE, 3, Symbol('\xe9')),
      // An operator with nothing on one side, named in the message.
      Refused("+1", CALC_STATUT_OPERANDE, 1, Operand('+')),
      Refused("*2", CALC_STATUT_OPERANDE, 1, Operand('*')),
      Refused("/2", CALC_STATUT_OPERANDE, 1, Operand('/')),
      Refused("1+", CALC_STATUT_OPERANDE, 2, Operand('+')),
      Refused("1-", CALC_STATUT_OPERANDE, 2, Operand('-')),
      Refused("2*", CALC_STATUT_OPERANDE, 2, Operand('*')),
      Refused("2/", CALC_STATUT_OPERANDE, 2, Operand('/')),
      Refused("1++2", CALC_STATUT_OPERANDE, 3, Operand('+')),
      Refused("1**2", CALC_STATUT_OPERANDE, 3, Operand('*')),
      Refused("1*/2", CALC_STATUT_OPERANDE, 3, Operand('/')),
      Refused("(+1)", CALC_STATUT_OPERANDE, 2, Operand('+')),
      Refused("(1*)", CALC_STATUT_OPERANDE, 3, Operand('*')),
      Refused("1+(2*)", CALC_STATUT_OPERANDE, 5, Operand('*')),
      Refused("(*)", CALC_STATUT_OPERANDE, 2, Operand('*')),
      Refused("()*2", CALC_STATUT_OPERANDE, 3, Operand('*')),
      Refused("2*()", CALC_STATUT_OPERANDE, 2, Operand('*')),
      Refused("2+()", CALC_STATUT_OPERANDE, 2, Operand('+')),
      Refused("1-()", CALC_STATUT_OPERANDE, 2, Operand('-')),
      // Products come first: the division fails before the stray "+".
      Refused("1/0+", CALC_STATUT_DIVISION, 2, kDivision),
      // Equal counts, but a ")" closes before any "(" opened.
      Refused(")(", CALC_STATUT_ORDRE, 1, kOrder),
      Refused("1)+(2", CALC_STATUT_ORDRE, 2, kOrder),
      Refused(")1(", CALC_STATUT_ORDRE, 1, kOrder),
      Refused("(1))+((2)", CALC_STATUT_ORDRE, 4, kOrder),
      Refused("(1/0))+(", CALC_STATUT_ORDRE, 6, kOrder),  // before any arithmetic
      // Unequal counts are reported as such, whatever the order.
      Refused("))(", CALC_STATUT_PARENTHESES, 0, Parentheses(1, 2)),
      // Longer than a line, its line end included.
      Refused(std::string(255, '1'), CALC_STATUT_LONGUEUR, 0, kTooLong),
      Refused(std::string(254, '1') + "\n", CALC_STATUT_LONGUEUR, 0, kTooLong),
      Refused("1+" + std::string(300, '1'), CALC_STATUT_LONGUEUR, 0, kTooLong),
  };
  return cases;
}

// A whole line is evaluated, however many slots it needs.
inline const std::vector<HistoricCase>& LineCases() {
  static const std::vector<HistoricCase> cases = [] {
    std::string sum = "-1";  // 254 characters, 254 slots: -1 and 126 ones
    while (sum.size() < 254) sum += "+1";
    std::string nested = std::string(126, '(') + "7" + std::string(126, ')');
    std::string product = "1";  // 1*(2*1)*(2*1)..., 42 groups, 253 characters
    for (int i = 0; i < 42; ++i) product += "*(2*1)";
    return std::vector<HistoricCase>{
        Value(sum, 125),
        Value(nested, 7),
        Refused("-" + nested.substr(1), CALC_STATUT_PARENTHESES, 0, Parentheses(125, 126)),
        Value(product, ldexpf(1, 42)),
        Overflow(std::string(254, '9'), INFINITY),
        Value(std::string(253, '0') + "5", 5),
        Value("0." + std::string(251, '0') + "1", 0),
        Value(std::string(252, '0') + "5\n", 5),
    };
  }();
  return cases;
}

}  // namespace tavorin::testing

#endif  // TAVORIN_TOOLKIT_CALC_CASES_TEST_H_
