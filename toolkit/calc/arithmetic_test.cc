#include <float.h>
#include <inttypes.h>
#include <locale.h>
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "testing/value_text.h"
#include "toolkit/calc/calc.h"
#include "toolkit/calc/cases_test.h"

namespace {

using tavorin::testing::RunChild;
using tavorin::testing::RunWithoutInput;
using tavorin::testing::TempDir;

using tavorin::testing::Bits;
using tavorin::testing::DoubleOfBits;
using tavorin::testing::StatusName;
using tavorin::testing::ValueText;

// A value left untouched shows as this marker (a signalling NaN's bits,
// which no evaluation gives).
const uint64_t kUntouched = 0x7ff4a5a5a5a5a5a5;

// What one call gave, printed readably: the status by name, the column,
// and the value as decimal text and bits.
struct Outcome {
  int status = CALC_OK;
  int column = 0;
  uint64_t bits = 0;

  bool operator==(const Outcome& other) const {
    return status == other.status && column == other.column && bits == other.bits;
  }
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << StatusName(outcome.status) << ", column " << outcome.column << ", value "
       << ValueText(DoubleOfBits(outcome.bits));
}

Outcome MakeOutcome(int status, int column, double value) {
  Outcome outcome;
  outcome.status = status;
  outcome.column = column;
  outcome.bits = Bits(value);
  return outcome;
}

Outcome Evaluate(const char* text) {
  double value;
  memcpy(&value, &kUntouched, sizeof value);
  int column = -1;
  int status = calc_calcule(text, &value, &column);
  return MakeOutcome(status, column, value);
}

Outcome Ok(double value) { return MakeOutcome(CALC_OK, 0, value); }
Outcome Fault(int status, int column) {
  Outcome outcome = MakeOutcome(status, column, 0);
  outcome.bits = kUntouched;  // the value left as it was
  return outcome;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct Case {
  std::string text;
  Outcome expected;
};

// A number past the largest double, one that is the largest double, and
// one nearer zero than any double.
const std::string kHuge = "1" + std::string(400, '0');
const std::string kLargest =
    "17976931348623157" + std::string(292, '0');  // DBL_MAX, to 17 digits
const std::string kTiny = "0." + std::string(400, '0') + "1";

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // expression = terme { ("+" | "-") terme }, left to right
      {"1-2+3", Ok(2)},
      {"7-2-1", Ok(4)},
      {"1+2*3", Ok(7)},
      {"2*3+4*5", Ok(26)},
      // terme = facteur { ("*" | "/") facteur }, left to right
      {"8/4/2", Ok(1)},
      {"2*3/4", Ok(1.5)},
      {"1/3*3", Ok(1.0 / 3 * 3)},
      // facteur = "(" expression ")"
      {"(1+2)*3", Ok(9)},
      {"2*(3+4)*5", Ok(70)},
      {"((2+3)*4)", Ok(20)},
      {"2*(3+4)-1", Ok(13)},
      {"(20+5)-3", Ok(22)},
      {"(1+2)-(3+4)", Ok(-4)},
      {"10/(4-2)/5", Ok(1)},
      {"(8)/(4)/(2)", Ok(1)},
      // facteur = ("+" | "-") facteur
      {"-(2+3)", Ok(-5)},
      {"-(2-3)", Ok(1)},
      {"--3", Ok(3)},
      {"2*-3", Ok(-6)},
      {"2---3", Ok(-1)},
      {"-2*-2", Ok(4)},
      {"1-(-2)", Ok(3)},
      {"+5", Ok(5)},
      {"-+-+2", Ok(2)},
      {"-3+2", Ok(-1)},
      // nombre: digits, one separator, digits; correctly rounded
      {"7.", Ok(7)},
      {"1,5", Ok(1.5)},
      {"1,5*2,5", Ok(3.75)},
      {"007", Ok(7)},
      {"0.1+0.2", Ok(0.1 + 0.2)},
      {"1/3", Ok(1.0 / 3)},
      {"250000.35", Ok(250000.35)},
      {"1234567.89", Ok(1234567.89)},
      {"16777217", Ok(16777217)},
      {"9007199254740993", Ok(9007199254740992.0)},  // a tie, to even
      {"9007199254740993.0000000000000000000000001", Ok(9007199254740994.0)},
      {"0." + std::string(323, '0') + "5", Ok(4.9406564584124654e-324)},
      {kLargest, Ok(DBL_MAX)},
      {kTiny, Ok(0.0)},
      {"0." + Repeat("3", 2000), Ok(1.0 / 3)},
      // blanks and the final line end
      {"12.5*3 + 4", Ok(41.5)},
      {" \t1 +\t2 ", Ok(3)},
      {"5\n", Ok(5)},
      {"5\r\n", Ok(5)},
      // both signs of zero
      {"0", Ok(0.0)},
      {"-0", Ok(-0.0)},
      {"0*-1", Ok(-0.0)},
      {"0/-5", Ok(-0.0)},
      {"-(0)", Ok(-0.0)},
      {"--0", Ok(0.0)},
      {"-0+0", Ok(0.0)},
      {"-0-0", Ok(-0.0)},
      {"0,000", Ok(0.0)},
      // nothing to evaluate
      {"", Fault(CALC_STATUT_VIDE, 0)},
      {" \t ", Fault(CALC_STATUT_VIDE, 0)},
      {"\n", Fault(CALC_STATUT_VIDE, 0)},
      {" \r\n", Fault(CALC_STATUT_VIDE, 0)},
      // a character outside the grammar
      {"1.2.3", Fault(CALC_STATUT_SYMBOLE, 4)},
      {"1,2,3", Fault(CALC_STATUT_SYMBOLE, 4)},
      {".5", Fault(CALC_STATUT_SYMBOLE, 1)},
      {"1+.5", Fault(CALC_STATUT_SYMBOLE, 3)},
      {"1 .5", Fault(CALC_STATUT_SYMBOLE, 3)},
      {"2e3", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"1%2", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"\xe9", Fault(CALC_STATUT_SYMBOLE, 1)},
      {"1/0+x", Fault(CALC_STATUT_SYMBOLE, 5)},  // syntax before arithmetic
      {"(x", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"5\r", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"3\n4", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"5\n\n", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"5\n\r\n", Fault(CALC_STATUT_SYMBOLE, 2)},
      {"\r", Fault(CALC_STATUT_SYMBOLE, 1)},
      // an operand expected
      {"1+", Fault(CALC_STATUT_OPERANDE, 3)},
      {"1+\r\n", Fault(CALC_STATUT_OPERANDE, 3)},
      {"*2", Fault(CALC_STATUT_OPERANDE, 1)},
      {"()", Fault(CALC_STATUT_OPERANDE, 2)},
      {"(())", Fault(CALC_STATUT_OPERANDE, 3)},
      {"(---)", Fault(CALC_STATUT_OPERANDE, 5)},
      {"-", Fault(CALC_STATUT_OPERANDE, 2)},
      {")", Fault(CALC_STATUT_OPERANDE, 1)},
      {"2*/3", Fault(CALC_STATUT_OPERANDE, 3)},
      {"2*(3+)", Fault(CALC_STATUT_OPERANDE, 6)},
      // an operator or the end expected
      {"2(3)", Fault(CALC_STATUT_OPERATEUR, 2)},
      {"(2)3", Fault(CALC_STATUT_OPERATEUR, 4)},
      {"(2)(3)", Fault(CALC_STATUT_OPERATEUR, 4)},
      {"1 2", Fault(CALC_STATUT_OPERATEUR, 3)},
      {"1, 5", Fault(CALC_STATUT_OPERATEUR, 4)},
      // a ")" with no "(" open
      {"1)", Fault(CALC_STATUT_ORDRE, 2)},
      {"(1))", Fault(CALC_STATUT_ORDRE, 4)},
      {"1)(", Fault(CALC_STATUT_ORDRE, 2)},
      // the end with a "(" open: the last one left open
      {"(1+(2)", Fault(CALC_STATUT_PARENTHESES, 1)},
      {"(1+(2", Fault(CALC_STATUT_PARENTHESES, 4)},
      {"(1/0", Fault(CALC_STATUT_PARENTHESES, 1)},
      // a zero divisor, either sign, at its "/"
      {"1/0", Fault(CALC_STATUT_DIVISION, 2)},
      {"0/0", Fault(CALC_STATUT_DIVISION, 2)},
      {"1/-0", Fault(CALC_STATUT_DIVISION, 2)},
      {"1/(2-2)", Fault(CALC_STATUT_DIVISION, 2)},
      {"2*(3/(1-1))", Fault(CALC_STATUT_DIVISION, 5)},
      {"1/0+1/0", Fault(CALC_STATUT_DIVISION, 2)},
      {"1/" + kTiny, Fault(CALC_STATUT_DIVISION, 2)},
      {"1/0*" + kHuge, Fault(CALC_STATUT_DIVISION, 2)},
      // a value that is not finite: the number, or the operator
      {kHuge, Fault(CALC_STATUT_DEBORDEMENT, 1)},
      {"-(2*" + kHuge + ")", Fault(CALC_STATUT_DEBORDEMENT, 5)},
      {"(" + kHuge + ")/0", Fault(CALC_STATUT_DEBORDEMENT, 2)},
      {kLargest + "+" + kLargest, Fault(CALC_STATUT_DEBORDEMENT, 310)},
      {kLargest + "*2/0", Fault(CALC_STATUT_DEBORDEMENT, 310)},
      {"1/" + kLargest + "/" + kLargest, Ok(1 / DBL_MAX / DBL_MAX)},  // underflow is no fault
      // the first syntax fault wins over an earlier arithmetic one
      {"1/0)", Fault(CALC_STATUT_ORDRE, 4)},
      {kHuge + " 2", Fault(CALC_STATUT_OPERATEUR, 403)},
  };
  return cases;
}

TEST(CalcCalcule, GivesTheValueStatusAndColumnOfEachText) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(c.expected, Evaluate(c.text.c_str())) << "text: \"" << c.text.substr(0, 60) << "\"";
  }
}

TEST(CalcCalcule, TakesNullPointers) {
  int column = -1;
  EXPECT_EQ(StatusName(CALC_STATUT_VIDE), StatusName(calc_calcule(nullptr, nullptr, &column)));
  EXPECT_EQ(0, column);
  EXPECT_EQ(StatusName(CALC_OK), StatusName(calc_calcule("1+1", nullptr, nullptr)));
  double value = 0;
  EXPECT_EQ(StatusName(CALC_STATUT_DIVISION), StatusName(calc_calcule("1/0", &value, nullptr)));
}

// The whole table again in a child whose standard input is closed: nothing
// is written to either stream and nothing tries to read.
TEST(CalcCalcule, NeitherWritesNorReads) {
  auto result = RunWithoutInput([] {
    std::string report;
    for (const Case& c : Cases()) {
      report += Evaluate(c.text.c_str()) == c.expected ? "" : "differs: " + c.text + "\n";
    }
    return report;
  });
  EXPECT_EQ(0, result.status) << "standard input was read";
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("", result.report);
}

// The whole table again in a process whose locale writes numbers with a
// decimal comma (fr_FR, built for the test into its own directory): the
// numbers read the same.
TEST(CalcCalcule, ReadsNumbersTheSameInAnyLocale) {
  TempDir dir;
  const std::string command =
      "localedef -i fr_FR -f UTF-8 '" + dir.path() + "/fr_FR.UTF-8' >/dev/null 2>&1";
  ASSERT_EQ(0, system(command.c_str())) << command;
  auto result = RunChild([&dir] {
    setenv("LOCPATH", dir.path().c_str(), 1);
    if (setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) return 2;
    if (strcmp(localeconv()->decimal_point, ",") != 0) return 3;
    for (const Case& c : Cases()) {
      if (!(Evaluate(c.text.c_str()) == c.expected)) {
        printf("differs: %s\n", c.text.substr(0, 60).c_str());
        return 1;
      }
    }
    return 0;
  });
  EXPECT_EQ(0, result.status) << result.out;
}

// Several threads evaluate the table at once, each many times over: every
// outcome is the one found alone.
TEST(CalcCalcule, ThreadsEvaluateAtOnce) {
  const std::vector<Case>& cases = Cases();
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&cases, &failures, t] {
      for (int round = 0; round < 200; ++round) {
        for (size_t i = (t * 7) % cases.size(), n = 0; n < cases.size();
             ++n, i = (i + 1) % cases.size()) {
          if (!(Evaluate(cases[i].text.c_str()) == cases[i].expected)) {
            failures[t] = cases[i].text;
            return;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ("", failure);
}

TEST(CalcCalcule, TakesLongTexts) {
  // 100,000 characters: 50,000 ones added, a blank at the end.
  std::string sum = "1" + Repeat("+1", 49999) + " ";
  ASSERT_EQ(100000u, sum.size());
  EXPECT_EQ(Ok(50000), Evaluate(sum.c_str()));
  // The same length with the fault at its very end.
  std::string late = sum.substr(0, 99999) + "x";
  EXPECT_EQ(Fault(CALC_STATUT_SYMBOLE, 100000), Evaluate(late.c_str()));
  // One number of 100,000 digits, and one past the largest double.
  std::string third = "0," + Repeat("3", 99998);
  EXPECT_EQ(Ok(1.0 / 3), Evaluate(third.c_str()));
  std::string huge = "2+" + Repeat("9", 99998);
  EXPECT_EQ(Fault(CALC_STATUT_DEBORDEMENT, 3), Evaluate(huge.c_str()));
  // 100,000 signs before one factor: an even number of "-".
  std::string signs = Repeat("-", 100000) + "2";
  EXPECT_EQ(Ok(2), Evaluate(signs.c_str()));
}

std::string Nested(size_t depth, const std::string& inside) {
  return std::string(depth, '(') + inside + std::string(depth, ')');
}

TEST(CalcCalcule, OpensAThousandParenthesesAtOnceAndNoMore) {
  const std::vector<Case> cases = {
      {Nested(1000, "1"), Ok(1)},
      {Repeat("-(", 1000) + "2" + std::string(1000, ')'), Ok(2)},
      {Repeat("2*(", 1000) + "1" + std::string(1000, ')'), Ok(ldexp(1.0, 1000))},
      {Nested(1001, "1"), Fault(CALC_STATUT_LONGUEUR, 1001)},
      {"1+" + Nested(1001, "x"), Fault(CALC_STATUT_LONGUEUR, 1003)},
      {"x" + Nested(1001, "1"), Fault(CALC_STATUT_SYMBOLE, 1)},
      {std::string(1000, '('), Fault(CALC_STATUT_OPERANDE, 1001)},
      {std::string(1000, '(') + "1", Fault(CALC_STATUT_PARENTHESES, 1000)},
      // 2,000 pairs, never more than one open at once
      {"0" + Repeat("+(1)", 2000), Ok(2000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Evaluate(c.text.c_str())) << "text: \"" << c.text.substr(0, 60) << "\"";
  }
}

// The nesting is kept within the call's own bounded frame: the deepest text
// evaluates on a thread with a small stack.
TEST(CalcCalcule, NestsOnASmallStack) {
  struct Work {
    std::string text = Nested(1000, "1");
    Outcome outcome{};
  } work;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 256 * 1024));
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(
                   &thread, &attributes,
                   [](void* argument) -> void* {
                     Work* w = static_cast<Work*>(argument);
                     w->outcome = Evaluate(w->text.c_str());
                     return nullptr;
                   },
                   &work));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(Ok(1), work.outcome);
}

TEST(CalcMessage, GivesEachStatusItsText) {
  const std::vector<std::pair<int, std::string>> texts = {
      {CALC_OK, ""},
      {CALC_STATUT_VIDE, "Expression vide"},
      {CALC_STATUT_SYMBOLE, "Symbole non reconnu"},
      {CALC_STATUT_PARENTHESES, "Parenth\xe8ses non \xe9quilibr\xe9" "es"},
      {CALC_STATUT_ORDRE, "Parenth\xe8se ferm\xe9" "e sans parenth\xe8se ouverte"},
      {CALC_STATUT_OPERANDE, "Op\xe9rande manquant"},
      {CALC_STATUT_LONGUEUR, "Expression trop longue ou trop de parenth\xe8ses ouvertes"},
      {CALC_STATUT_DIVISION, "Division par z\xe9ro"},
      {CALC_STATUT_DEBORDEMENT, "Nombre trop grand ou r\xe9sultat sans valeur finie"},
      {CALC_STATUT_OPERATEUR, "Op\xe9rateur attendu"},
      {-1, "Erreur inconnue"},
      {CALC_STATUT_OPERATEUR + 1, "Erreur inconnue"},
  };
  std::set<std::string> seen;
  for (const auto& [status, text] : texts) {
    EXPECT_EQ(text, calc_message(status)) << StatusName(status);
    seen.insert(calc_message(status));
  }
  EXPECT_EQ(texts.size() - 1, seen.size()) << "two statuses share a text";
}

}  // namespace
