#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/locale.h"
#include "testing/memory_file.h"
#include "testing/pty_session.h"
#include "testing/value_text.h"
#include "toolkit/calc/calc.h"
#include "toolkit/calc/cases_test.h"

namespace {

using tavorin::testing::Bits;
using tavorin::testing::HistoricCase;
using tavorin::testing::kDivision;
using tavorin::testing::Symbol;
using tavorin::testing::ValueText;

struct Evaluation {
  float value = 0;  // what interpret_calc returned
  std::string written;
  bool returned = false;
};

// Evaluates `text` in a child whose standard input is empty, so that the
// pause after a message returns at once, and whose standard output is a
// memory file, so that every byte written can be read back exactly. The
// value comes back through a memory file of its own.
Evaluation Evaluate(const std::string& text, bool utf8 = false) {
  Evaluation result;
  int value_file = tavorin::testing::MemoryFile({});
  tavorin::testing::ChildResult run = tavorin::testing::RunChild([&] {
    if (utf8) tavorin::testing::UseUtf8Locale();
    float value = interpret_calc(text.c_str());
    return write(value_file, &value, sizeof value) == sizeof value ? 0 : 3;
  });
  EXPECT_EQ(0, run.status) << "child status for " << text;
  std::string value = tavorin::testing::ReadAll(value_file);
  close(value_file);
  result.returned = value.size() == sizeof(float);
  if (result.returned) memcpy(&result.value, value.data(), sizeof result.value);
  result.written = run.out;
  return result;
}

void ExpectCases(const std::vector<HistoricCase>& cases) {
  for (const HistoricCase& c : cases) {
    SCOPED_TRACE("expression: \"" + c.text.substr(0, 60) + "\"");
    Evaluation e = Evaluate(c.text);
    ASSERT_TRUE(e.returned);
    EXPECT_EQ(ValueText(c.value), ValueText(e.value));
    EXPECT_EQ(c.written, e.written);
  }
}

// The reading rules, the arithmetic and the messages, row by row (the
// table is shared with calc_evalue's tests).
TEST(InterpretCalc, EdgeCaseTable) { ExpectCases(tavorin::testing::EdgeCases()); }

// Expressions that have no sound value: each writes its message and the
// pause mark, and gives the error result.
TEST(InterpretCalc, RefusesWhatHasNoValue) { ExpectCases(tavorin::testing::RefusedCases()); }

// A whole line is evaluated, however many slots it needs.
TEST(InterpretCalc, EvaluatesExpressionsUpToALine) {
  ASSERT_EQ(254u, tavorin::testing::LineCases()[0].text.size());
  ExpectCases(tavorin::testing::LineCases());
}

// The given text is read, never written to.
TEST(InterpretCalc, LeavesTheGivenTextAsItWas) {
  char text[] = "3\n4";
  EXPECT_EQ(3.0f, interpret_calc(text));
  EXPECT_STREQ("3\n4", text);
}

// The typed path, on a terminal. The child first turns off line gathering
// and the carriage-return translation, so that keys sent before the editor
// switches to raw mode still arrive as typed; it then writes "pret", reads
// one expression through interpret_calc("") and writes the result's bits
// between < and >.
std::unique_ptr<tavorin::testing::PtySession> StartTyped() {
  auto session = tavorin::testing::PtySession::Run([] {
    struct termios settings;
    if (tcgetattr(0, &settings) == 0) {
      settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
      settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
      settings.c_cc[VMIN] = 1;
      settings.c_cc[VTIME] = 0;
      tcsetattr(0, TCSANOW, &settings);
    }
    fputs("pret", stdout);
    fflush(stdout);
    float value = interpret_calc("");
    printf("<%08x>", static_cast<unsigned>(Bits(value)));
    return 7;  // the call returned
  });
  EXPECT_TRUE(session != nullptr);
  if (session != nullptr) {
    EXPECT_TRUE(session->WaitFor("pret"));
  }
  return session;
}

std::string Marker(float value) {
  char text[16];
  snprintf(text, sizeof text, "<%08x>", static_cast<unsigned>(Bits(value)));
  return text;
}

// The typed path, one row a session: the keys typed, then, when an error
// message is expected, proof that the pause waits (the program blocked
// reading the keyboard, nothing returned yet) before a key lets it go on.
// The editor echoes the line and its line end; the evaluator adds nothing
// of its own but its messages.
TEST(InterpretCalcTyped, EvaluatesQuitsOrWaitsAfterAnError) {
  struct Row {
    const char* name;
    std::string typed;
    std::string message;  // written before the pause; empty: no pause
    int status;           // 7 when interpret_calc returned
    std::string written;  // after "pret"; checked when it returned
  } rows[] = {
      {"expression", "(1+2)*3\r", "", 7, "(1+2)*3\n" + Marker(9)},
      {"empty line", "\r", "", 7, "\n" + Marker(CALC_VIDE)},
      {"error", "1/0\r", kDivision, 7, "1/0\n" + std::string(kDivision) + Marker(CALC_ERREUR)},
      {"quit letter", "1+q\r", "", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto session = StartTyped();
    ASSERT_TRUE(session != nullptr);
    session->Send(row.typed);
    if (!row.message.empty()) {
      ASSERT_TRUE(session->WaitFor(row.message));
      ASSERT_TRUE(session->WaitUntilReadingInput()) << "the pause did not wait";
      EXPECT_EQ(std::string::npos, session->output().find('<')) << "returned before the key";
      session->Send("x");
    }
    EXPECT_EQ(row.status, session->Wait());
    if (row.status == 7) {
      EXPECT_EQ("pret" + row.written, session->output());
    } else {
      EXPECT_EQ(std::string::npos, session->output().find('<')) << session->output();
    }
  }
}

// Every message on a UTF-8 terminal: the accented letters in UTF-8, and an
// unrecognised symbol from 0x80 up shown as the character it is in the text.
TEST(InterpretCalc, MessagesOnAUtf8Terminal) {
  const std::string e_grave = "\xc3\xa8", e_acute = "\xc3\xa9";
  struct Row {
    std::string expression;
    std::string written;
  } rows[] = {
      {"(1+2", "Erreur: 1 parenth" + e_grave + "ses ouvertes, 0 parenth" + e_grave +
                   "ses fermees..."},
      {")1(", "Erreur: parenth" + e_grave + "ses dans le mauvais ordre..."},
      {"1+", "Erreur: l'op" + e_acute + "rateur + n'a pas d'op" + e_acute + "rande..."},
      {std::string(255, '1'),
       "Erreur: l'expression d" + e_acute + "passe 254 caract" + e_grave + "res..."},
      {"1/0", kDivision},
      {"1+x", Symbol('x')},
      // A UTF-8 letter in the text is shown whole; a Latin-1 byte is shown
      // as its UTF-8 form; a lead byte without its continuation likewise.
      {"1+\xc3\xa9", "Erreur: le symbole \xc3\xa9 n'est pas reconnu..."},
      {"2*\xe2\x82\xac", "Erreur: le symbole \xe2\x82\xac n'est pas reconnu..."},
      {"1+\xe9", "Erreur: le symbole \xc3\xa9 n'est pas reconnu..."},
      {"1+\xc3", "Erreur: le symbole \xc3\x83 n'est pas reconnu..."},
      {"1+\xc3z", "Erreur: le symbole \xc3\x83 n'est pas reconnu..."},
      // An ill-formed sequence (a surrogate) is shown by its lead byte alone.
      {"1+\xed\xa0\x80", "Erreur: le symbole \xc3\xad n'est pas reconnu..."},
  };
  for (const Row& row : rows) {
    Evaluation e = Evaluate(row.expression, true);
    ASSERT_TRUE(e.returned) << row.expression;
    EXPECT_EQ(ValueText(CALC_ERREUR), ValueText(e.value))
        << row.expression;
    EXPECT_EQ(row.written, e.written) << row.expression;
  }
}

}  // namespace
