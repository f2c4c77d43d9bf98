#include <dirent.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/memory_file.h"
#include "testing/temp_dir.h"
#include "testing/value_text.h"
#include "toolkit/calc/calc.h"
#include "toolkit/calc/cases_test.h"

namespace {

using tavorin::testing::ReadFile;
using tavorin::testing::RunChild;
using tavorin::testing::RunWithoutInput;
using tavorin::testing::TakeAll;

using tavorin::testing::Bits;
using tavorin::testing::FloatOfBits;
using tavorin::testing::HistoricCase;
using tavorin::testing::StatusName;
using tavorin::testing::ValueText;

// What one call of calc_evalue gave. The value starts as a marker that no
// evaluation gives, so that a value left untouched shows.
const uint32_t kUntouched = 0x7fa5a5a5;  // a signalling NaN's bits
struct Reported {
  int status = -1;
  int column = -1;
  uint32_t bits = kUntouched;
};

// What one call of interpret_calc gave and wrote (its pauses return at once:
// standard input is empty).
struct Interpreted {
  uint32_t bits = 0;
  std::string written;
};

// calc_evalue on every text, in one child with standard input closed; the
// child must write nothing and leave standard input untouched.
std::vector<Reported> Report(const std::vector<std::string>& texts) {
  auto result = RunWithoutInput([&] {
    std::string report;
    for (const std::string& text : texts) {
      float value;
      uint32_t marker = kUntouched;
      memcpy(&value, &marker, sizeof value);
      int column = -1;
      int status = calc_evalue(text.c_str(), &value, &column);
      report += std::to_string(status) + " " + std::to_string(column) + " " +
                std::to_string(Bits(value)) + "\n";
    }
    return report;
  });
  EXPECT_EQ(0, result.status) << "standard input was read";
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
  std::vector<Reported> reported;
  const char* line = result.report.c_str();
  for (size_t i = 0; i < texts.size(); ++i) {
    Reported r;
    unsigned long bits = 0;
    int used = 0;
    if (sscanf(line, "%d %d %lu\n%n", &r.status, &r.column, &bits, &used) != 3) break;
    r.bits = static_cast<uint32_t>(bits);
    reported.push_back(r);
    line += used;
  }
  EXPECT_EQ(texts.size(), reported.size());
  return reported;
}

// interpret_calc on every text, in one child, what each wrote kept apart.
std::vector<Interpreted> Interpret(const std::vector<std::string>& texts) {
  int report = tavorin::testing::MemoryFile({});
  auto result = RunChild([&] {
    for (const std::string& text : texts) {
      uint32_t bits = Bits(interpret_calc(text.c_str()));
      fflush(stdout);
      std::string written = TakeAll(1);
      std::string record = std::to_string(bits) + " " + std::to_string(written.size()) + " " +
                           written;
      if (write(report, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
        return 2;
      }
    }
    return 0;
  });
  EXPECT_EQ(0, result.status);
  std::string all = tavorin::testing::ReadAll(report);
  close(report);
  std::vector<Interpreted> interpreted;
  size_t at = 0;
  for (size_t i = 0; i < texts.size() && at < all.size(); ++i) {
    Interpreted r;
    size_t space = all.find(' ', at);
    size_t second = all.find(' ', space + 1);
    r.bits = static_cast<uint32_t>(std::stoul(all.substr(at, space - at)));
    size_t size = std::stoul(all.substr(space + 1, second - space - 1));
    r.written = all.substr(second + 1, size);
    interpreted.push_back(r);
    at = second + 1 + size;
  }
  EXPECT_EQ(texts.size(), interpreted.size());
  return interpreted;
}

// The first words of interpret_calc's message for each error status.
const char* MessageOf(int status) {
  switch (status) {
    case CALC_STATUT_SYMBOLE:
      return "Erreur: le symbole ";
    case CALC_STATUT_PARENTHESES:
      return "Erreur: %d parenth";
    case CALC_STATUT_ORDRE:
      return "Erreur: parenth\xe8ses dans le mauvais ordre";
    case CALC_STATUT_OPERANDE:
      return "Erreur: l'op\xe9rateur ";
    case CALC_STATUT_LONGUEUR:
      return "Erreur: l'expression d\xe9passe 254";
    case CALC_STATUT_DIVISION:
      return "Erreur: Division par 0 !!!\n";
  }
  return "(no message)";
}

// calc_evalue tells what interpret_calc did: the same value bit for bit
// when it wrote nothing, the empty result as emptiness, an infinity or NaN
// as an overflow; and, when it wrote a message, the error of that message
// with the value left untouched.
void ExpectAgree(const std::string& text, const Reported& r, const Interpreted& i) {
  SCOPED_TRACE("text \"" + text.substr(0, 60) + "\"");
  const std::string untouched = ValueText(FloatOfBits(kUntouched));
  const std::string value = ValueText(FloatOfBits(r.bits));
  const std::string interpreted = ValueText(FloatOfBits(i.bits));
  if (i.written.empty()) {
    if (r.status == CALC_STATUT_VIDE) {
      EXPECT_EQ(ValueText(CALC_VIDE), interpreted);
      EXPECT_EQ(untouched, value);
    } else if (!isfinite(FloatOfBits(i.bits))) {
      EXPECT_EQ(StatusName(CALC_STATUT_DEBORDEMENT), StatusName(r.status));
      EXPECT_EQ(untouched, value);
    } else {
      EXPECT_EQ(StatusName(CALC_OK), StatusName(r.status));
      EXPECT_EQ(interpreted, value);
    }
    EXPECT_EQ(0, r.column);
    return;
  }
  EXPECT_EQ(ValueText(CALC_ERREUR), interpreted);
  EXPECT_EQ(untouched, value) << "the value was changed on an error";
  std::string words = MessageOf(r.status);
  if (r.status == CALC_STATUT_PARENTHESES) {
    EXPECT_NE(std::string::npos, i.written.find(" parenth\xe8ses ouvertes, ")) << i.written;
  } else {
    EXPECT_EQ(0u, i.written.rfind(words, 0))
        << StatusName(r.status) << ", wrote " << i.written;
  }
}

void ExpectAllAgree(const std::vector<std::string>& texts) {
  std::vector<Reported> reported = Report(texts);
  std::vector<Interpreted> interpreted = Interpret(texts);
  ASSERT_EQ(texts.size(), reported.size());
  ASSERT_EQ(texts.size(), interpreted.size());
  for (size_t k = 0; k < texts.size(); ++k) ExpectAgree(texts[k], reported[k], interpreted[k]);
}

// A row of calc_evalue's own: its status and column.
struct Row {
  std::string text;
  int status = CALC_OK;
  int column = 0;
};

Row Reports(const std::string& text, int status, int column) {
  Row row;
  row.text = text;
  row.status = status;
  row.column = column;
  return row;
}

// Each status with the column of the character at fault, on the cases it
// shares with interpret_calc and on its own; every row also agrees with
// interpret_calc (value, or the message of the same error).
TEST(CalcEvalue, StatusAndColumnAgreeWithInterpretCalc) {
  const std::string big = "1" + std::string(40, '0');
  std::vector<Row> rows = {
      // The values interpret_calc reserves are values here.
      Reports("12345678", CALC_OK, 0),
      Reports("12345677+1", CALC_OK, 0),
      // Overflow and invalid operations; one on the way that ends in a finite
      // value is a value.
      Reports("0*" + big, CALC_STATUT_DEBORDEMENT, 0),
      Reports("1/" + big, CALC_OK, 0),
      // Nothing to evaluate: nothing is typed.
      Reports("", CALC_STATUT_VIDE, 0),
      // Unrecognised characters, at their column; the operator that lacks an
      // operand.
      Reports("x\n", CALC_STATUT_SYMBOLE, 1),
      Reports(std::string(253, '1') + "x", CALC_STATUT_SYMBOLE, 254),
      Reports("2*(3+)", CALC_STATUT_OPERANDE, 5),
      // The "/" whose divisor is zero, the first one reached.
      Reports("1/0\n", CALC_STATUT_DIVISION, 2),
      Reports("(1+1)*(2/0)", CALC_STATUT_DIVISION, 9),
      Reports("4/2/0/0", CALC_STATUT_DIVISION, 4),
  };
  std::vector<HistoricCase> shared;
  for (const auto* table : {&tavorin::testing::EdgeCases(), &tavorin::testing::RefusedCases(),
                            &tavorin::testing::LineCases()}) {
    shared.insert(shared.end(), table->begin(), table->end());
  }
  for (const HistoricCase& c : shared) rows.push_back(Reports(c.text, c.status, c.column));
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(row.text);
  std::vector<Reported> reported = Report(texts);
  std::vector<Interpreted> interpreted = Interpret(texts);
  ASSERT_EQ(rows.size(), reported.size());
  ASSERT_EQ(rows.size(), interpreted.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& row = rows[k];
    SCOPED_TRACE("text \"" + row.text.substr(0, 60) + "\"");
    EXPECT_EQ(StatusName(row.status), StatusName(reported[k].status));
    EXPECT_EQ(row.column, reported[k].column);
    // The shared tables give the value too.
    size_t own = rows.size() - shared.size();
    if (k >= own && row.status == CALC_OK) {
      EXPECT_EQ(ValueText(shared[k - own].value), ValueText(FloatOfBits(reported[k].bits)));
    }
    // interpret_calc("") would wait for a typed line.
    if (!row.text.empty()) ExpectAgree(row.text, reported[k], interpreted[k]);
  }
}

// The committed seeds of the evaluator's fuzz target, each text up to its
// first NUL as the target reads it.
TEST(CalcEvalue, AgreesWithInterpretCalcOnTheFuzzSeeds) {
  std::vector<std::string> texts;
  DIR* dir = opendir(TAVORIN_CALC_CORPUS);
  ASSERT_NE(nullptr, dir) << TAVORIN_CALC_CORPUS;
  while (const struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string text = ReadFile(std::string(TAVORIN_CALC_CORPUS) + "/" + entry->d_name);
    text.resize(strlen(text.c_str()));
    if (!text.empty()) texts.push_back(text);
  }
  closedir(dir);
  ASSERT_FALSE(texts.empty());
  ExpectAllAgree(texts);
}

// A text that is read, never written; either pointer may be null.
TEST(CalcEvalue, TakesNullPointersAndLeavesTheTextAlone) {
  auto result = RunWithoutInput([] {
    char text[] = "3\n4";
    float value = 0;
    int column = -1;
    int given = calc_evalue(text, &value, nullptr);
    int division = calc_evalue("1/0", nullptr, nullptr);
    int none = calc_evalue(nullptr, nullptr, &column);
    return StatusName(given) + " " + ValueText(value) + " " + text + "|" + StatusName(division) +
           "|" + StatusName(none) + " " + std::to_string(column);
  });
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("CALC_OK " + ValueText(3.0f) + " 3\n4|CALC_STATUT_DIVISION|CALC_STATUT_VIDE 0",
            result.report);
}

}  // namespace
