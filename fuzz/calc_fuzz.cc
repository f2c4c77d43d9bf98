// Fuzzes interpret_calc and calc_evalue on given texts against a model of
// the rules listed in toolkit/calc/evaluate.cc, which shares no code with
// them: a vector of slots rescanned from scratch at every step. The value
// must match bit for bit (any NaN matches any NaN), what is written must be
// the model's message and pause mark or nothing, and calc_evalue must give
// the model's status and column. Standard input is /dev/null, so pauses
// return at once; the typed path is left to the terminal tests.
#include <fcntl.h>
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/memory_file.h"
#include "toolkit/calc/calc.h"
#include "toolkit/console/console.h"

namespace {

// ---- The model ------------------------------------------------------------

struct Slot {
  char kind;  // '0' a value, '#' dead, else the symbol ( ) * / + -
  float value;
};

// What interpret_calc gives and writes, and what calc_evalue reports.
struct Outcome {
  float value;
  std::string message;  // empty when nothing is written
  int status;
  int column;
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

// `column` is 1-based, 0 for none.
Outcome outcome(float value, int status, int column) {
  Outcome o;
  o.value = value;
  o.status = status;
  o.column = column;
  return o;
}

Outcome error(int status, int column, const std::string& message) {
  Outcome o = outcome(CALC_ERREUR, status, column);
  o.message = message + "...";
  return o;
}

Outcome missing_operand(char op, int column) {
  char e = accchar(static_cast<char>(0xE9));
  return error(CALC_STATUT_OPERANDE, column,
               format("Erreur: l'op%crateur %c n'a pas d'op%crande", e, op, e));
}

// A value written with no word: reported as overflow when not finite.
Outcome value_of(float value) {
  return outcome(value, isfinite(value) ? CALC_OK : CALC_STATUT_DEBORDEMENT, 0);
}

// A number's value: the longest prefix of digits, one "." and digits, read
// as the nearest double and then rounded to single precision.
float number_value(const std::string& run) {
  size_t end = run.find('.');
  if (end != std::string::npos) {
    end = run.find('.', end + 1);
  }
  std::string prefix = run.substr(0, end);
  return static_cast<float>(strtod(prefix.c_str(), nullptr));
}

bool live(const Slot& slot) { return slot.kind == '0'; }

void kill(Slot* slot) { *slot = {'#', 0.0f}; }

// The nearest live slot from `from` stepping by `step`, strictly between
// `low` and `high`; -1 when there is none.
int nearest_live(const std::vector<Slot>& slots, int from, int step, int low, int high) {
  for (int i = from + step; i > low && i < high; i += step) {
    if (live(slots[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

Outcome model(const std::string& text) {
  if (text.size() > 254) {
    char acute = accchar(static_cast<char>(0xE9));
    char grave = accchar(static_cast<char>(0xE8));
    return error(CALC_STATUT_LONGUEUR, 0,
                 format("Erreur: l'expression d%cpasse 254 caract%cres", acute, grave));
  }
  std::string copy = text.substr(0, text.rfind('\n'));
  if (copy.empty()) return outcome(CALC_VIDE, CALC_STATUT_VIDE, 0);

  // Slots in text order, and the column of each slot's character.
  std::vector<Slot> slots;
  std::vector<int> column;
  bool after_number = false;
  bool negation = false;
  for (size_t i = 0; i < copy.size();) {
    char c = copy[i];
    if (c >= '0' && c <= '9') {
      size_t end = copy.find_first_not_of("0123456789.", i);
      if (end == std::string::npos) end = copy.size();
      float value = number_value(copy.substr(i, end - i));
      if (negation) value = -value;
      negation = false;
      slots.push_back({'0', value});
      column.push_back(static_cast<int>(i) + 1);
      after_number = true;
      i = end;
    } else if (c == '-' && !after_number) {
      slots.push_back({'#', 0.0f});
      column.push_back(static_cast<int>(i) + 1);
      negation = true;
      ++i;
    } else if (strchr("()*/+-", c) != nullptr) {
      slots.push_back({c, 0.0f});
      column.push_back(static_cast<int>(i) + 1);
      after_number = false;
      ++i;
    } else {
      return error(CALC_STATUT_SYMBOLE, static_cast<int>(i) + 1,
                   format("Erreur: le symbole %c n'est pas reconnu", c));
    }
  }

  // Parentheses: equal counts, then never a ")" with no "(" left to close.
  int opened = 0;
  int closed = 0;
  for (const Slot& slot : slots) {
    opened += slot.kind == '(';
    closed += slot.kind == ')';
  }
  if (opened != closed) {
    char e = accchar(static_cast<char>(0xE8));
    return error(CALC_STATUT_PARENTHESES, 0,
                 format("Erreur: %d parenth%cses ouvertes, %d parenth%cses fermees", opened, e,
                        closed, e));
  }
  int depth = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    depth += slots[i].kind == '(' ? 1 : slots[i].kind == ')' ? -1 : 0;
    if (depth < 0) {
      return error(CALC_STATUT_ORDRE, column[i],
                   format("Erreur: parenth%cses dans le mauvais ordre",
                          accchar(static_cast<char>(0xE8))));
    }
  }

  const int n = static_cast<int>(slots.size());
  for (bool last = false; !last;) {
    // The range: inside the group closed by the leftmost ")", or the whole
    // table once no parenthesis is left.
    int low = -1;
    int high = n;
    for (int i = 0; i < n; ++i) {
      if (slots[static_cast<size_t>(i)].kind == ')') {
        high = i;
        break;
      }
    }
    if (high < n) {
      low = high - 1;
      while (slots[static_cast<size_t>(low)].kind != '(') --low;
      kill(&slots[static_cast<size_t>(low)]);
      kill(&slots[static_cast<size_t>(high)]);
    } else {
      last = true;
    }

    // Products and quotients, left to right.
    for (int i = low + 1; i < high; ++i) {
      Slot& op = slots[static_cast<size_t>(i)];
      if (op.kind != '*' && op.kind != '/') continue;
      int left = nearest_live(slots, i, -1, low, high);
      int right = nearest_live(slots, i, +1, low, high);
      if (left < 0 || right < 0) return missing_operand(op.kind, column[static_cast<size_t>(i)]);
      float a = slots[static_cast<size_t>(left)].value;
      float b = slots[static_cast<size_t>(right)].value;
      kill(&slots[static_cast<size_t>(left)]);
      kill(&slots[static_cast<size_t>(right)]);
      if (op.kind == '/' && b == 0.0f) {
        return error(CALC_STATUT_DIVISION, column[static_cast<size_t>(i)],
                     "Erreur: Division par 0 !!!\n");
      }
      op = {'0', op.kind == '*' ? a * b : a / b};
    }

    // Sums and differences: the two leftmost values go into the leftmost
    // "+" or "-", or are dropped when there is none.
    for (;;) {
      int a = nearest_live(slots, low, +1, low, high);
      int b = a < 0 ? -1 : nearest_live(slots, a, +1, low, high);
      if (b < 0) break;
      float x = slots[static_cast<size_t>(a)].value;
      float y = slots[static_cast<size_t>(b)].value;
      kill(&slots[static_cast<size_t>(a)]);
      kill(&slots[static_cast<size_t>(b)]);
      for (int i = low + 1; i < high; ++i) {
        Slot& op = slots[static_cast<size_t>(i)];
        if (op.kind == '+' || op.kind == '-') {
          op = {'0', op.kind == '+' ? x + y : x - y};
          break;
        }
      }
    }
    for (int i = low + 1; i < high; ++i) {
      char kind = slots[static_cast<size_t>(i)].kind;
      if (kind == '+' || kind == '-') return missing_operand(kind, column[static_cast<size_t>(i)]);
    }
  }

  // The first slot that is not zero (a NaN counts), else the last slot.
  for (const Slot& slot : slots) {
    if (slot.value != 0.0f) return value_of(slot.value);
  }
  return value_of(slots.back().value);
}

bool same_bits(float a, float b) {
  if (isnan(a) || isnan(b)) return isnan(a) && isnan(b);
  return memcmp(&a, &b, sizeof a) == 0;
}

// ---- The harness ----------------------------------------------------------

int output_fd = -1;

std::string take_output() {
  fflush(stdout);
  return tavorin::testing::TakeAll(output_fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The messages are checked as Latin-1 bytes, whatever locale the run
  // inherits.
  setenv("LC_ALL", "C", 1);
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  int null = open("/dev/null", O_RDONLY);
  output_fd = memfd_create("calc_fuzz_output", 0);
  if (null < 0 || output_fd < 0 || dup2(null, 0) < 0) abort();
  fflush(stdout);
  if (dup2(output_fd, 1) < 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));  // a text ends at its first NUL
  if (text.empty()) return 0;
  clearerr(stdin);

  float value = interpret_calc(text.c_str());
  std::string written = take_output();
  Outcome expected = model(text);
  if (!same_bits(expected.value, value) || expected.message != written) {
    fprintf(stderr, "text \"%s\": %.9g (%a) written \"%s\", model %.9g (%a) written \"%s\"\n",
            text.c_str(), static_cast<double>(value), static_cast<double>(value),
            written.c_str(), static_cast<double>(expected.value),
            static_cast<double>(expected.value), expected.message.c_str());
    abort();
  }

  // calc_evalue: the model's status and column, the same value on success,
  // the value untouched otherwise, and nothing written.
  const float untouched = -7.5f;
  float reported = untouched;
  int column = -1;
  int status = calc_evalue(text.c_str(), &reported, &column);
  float wanted = expected.status == CALC_OK ? expected.value : untouched;
  written = take_output();
  if (status != expected.status || column != expected.column || !same_bits(wanted, reported) ||
      !written.empty()) {
    fprintf(stderr, "text \"%s\": calc_evalue %d column %d value %a wrote \"%s\", model %d "
            "column %d value %a\n", text.c_str(), status, column,
            static_cast<double>(reported), written.c_str(), expected.status, expected.column,
            static_cast<double>(wanted));
    abort();
  }
  return 0;
}
