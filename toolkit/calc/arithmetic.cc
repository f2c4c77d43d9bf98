// calc_calcule: ordinary arithmetic on a text, in double precision, and
// calc_message, the French text of each status.
//
// The grammar, whose rules head the steps below:
//
//   expression = terme { ("+" | "-") terme }
//   terme      = facteur { ("*" | "/") facteur }
//   facteur    = ("+" | "-") facteur | nombre | "(" expression ")"
//   nombre     = chiffre { chiffre } [ ("." | ",") { chiffre } ]
//
// Spaces and tabs separate tokens; one line end ("\n" or "\r\n") at the very
// end of the text is ignored.
//
// One pass from the left, each operation done once its right operand is
// complete (a recursive descent's order). The first syntax fault stops the
// pass; the first arithmetic fault is only noted, since a syntax fault
// further right still wins. Parentheses nest on a fixed stack of kMaxDepth
// levels, not the call stack, so any thread's stack will do.
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <charconv>
#include <limits>

#include "toolkit/calc/calc.h"

namespace {

// Parentheses open at once, at most.
constexpr size_t kMaxDepth = 1000;

// Significant digits handed to the conversion: past them only whether a
// non-zero digit follows matters. Every value half-way between two doubles
// has at most 767 significant digits, so a text cut after 800 digits and
// ended by a 1 when something non-zero was dropped rounds to the same
// double as the whole text.
constexpr size_t kKeptDigits = 800;

// A decimal value 0.d1d2... x 10^e with e above this is at least 10^310,
// past the largest double; with e below the negative bound it is below
// 10^-330, nearer zero than to the smallest subnormal double.
constexpr long long kOverflowExponent = 310;
constexpr long long kUnderflowExponent = -330;

// A fault and its place: a 0-based offset in the text.
struct Fault {
  int status = CALC_OK;
  size_t offset = 0;
};

// One level of parentheses: the expression being summed and the term being
// multiplied inside it, each with the operator waiting for its right
// operand ('\0' before the first operand) and where that operator stands,
// and the signs read before the factor to come.
struct Level {
  double sum;
  double product;
  size_t sum_offset;
  size_t product_offset;
  size_t open_offset;  // the "(" that opened this level
  char sum_operator;
  char product_operator;
  bool negate;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return c == '.' || c == ','; }

/* The value of the digits in text[begin, end), which hold one separator at
   `separator` (or none: separator == end), correctly rounded to the nearest
   double. The digits are rewritten, on a copy of bounded size, as
   "0.DDD...e<exponent>": leading zeros dropped, at most kKeptDigits
   significant digits, then a 1 when a non-zero digit was dropped, so that
   any separator and any length give the value of the whole text. The
   conversion (std::from_chars) depends on no locale. Returns false when the
   value is past the largest double. */
bool number_value(const char* text, size_t begin, size_t separator, size_t end, double* value) {
  // The significant digits: from the first non-zero one, skipping the
  // separator; the exponent counts the integer digits from there, or the
  // zeros between the separator and the first non-zero digit.
  size_t first = begin;
  while (first < separator && text[first] == '0') ++first;
  long long exponent = 0;
  if (first < separator) {
    exponent = static_cast<long long>(separator - first);
  } else {
    first = separator < end ? separator + 1 : end;
    while (first < end && text[first] == '0') ++first;
    exponent = -static_cast<long long>(first - (separator + 1));
  }
  if (first >= end) {  // only zeros
    *value = 0.0;
    return true;
  }
  if (exponent > kOverflowExponent) return false;
  if (exponent < kUnderflowExponent) {
    *value = 0.0;
    return true;
  }

  char copy[kKeptDigits + 40];
  size_t length = 0;
  copy[length++] = '0';
  copy[length++] = '.';
  size_t kept = 0;
  size_t i = first;
  for (; i < end && kept < kKeptDigits; ++i) {
    if (i == separator) continue;
    copy[length++] = text[i];
    ++kept;
  }
  for (; i < end; ++i) {
    if (i != separator && text[i] != '0') {
      copy[length++] = '1';
      break;
    }
  }
  copy[length++] = 'e';
  std::to_chars_result written = std::to_chars(copy + length, copy + sizeof copy, exponent);
  length = static_cast<size_t>(written.ptr - copy);

  double converted = 0.0;
  std::from_chars_result read =
      std::from_chars(copy, copy + length, converted, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) {
    // Out of range one way or the other: a number of at least one unit
    // overflowed, a smaller one is nearer zero than any double.
    if (exponent > 0) return false;
    converted = 0.0;
  }
  *value = converted;
  return true;
}

// The reading: the text, where it ends (its final line end left out), the
// place reached, and the first arithmetic fault noted.
struct Reader {
  const char* text;
  size_t end;
  size_t at;
  Fault arithmetic;

  void note(int status, size_t offset) {
    if (arithmetic.status == CALC_OK) arithmetic = {status, offset};
  }

  // A result that is not finite is noted at the operator (or number) that
  // made it; a fault already noted keeps its place.
  double checked(double result, size_t offset) {
    if (!isfinite(result)) note(CALC_STATUT_DEBORDEMENT, offset);
    return result;
  }

  void skip_blanks() {
    while (at < end && is_blank(text[at])) ++at;
  }
};

/* terme = facteur { ("*" | "/") facteur }: a complete factor joins the
   term, through the operator waiting for it. A zero divisor of either sign
   is noted and not divided by. */
void add_factor(Reader* reader, Level* level, double factor) {
  if (level->negate) factor = -factor;
  level->negate = false;
  switch (level->product_operator) {
    case '*':
      level->product = reader->checked(level->product * factor, level->product_offset);
      break;
    case '/':
      if (factor == 0.0) {
        reader->note(CALC_STATUT_DIVISION, level->product_offset);
        level->product = std::numeric_limits<double>::quiet_NaN();
      } else {
        level->product = reader->checked(level->product / factor, level->product_offset);
      }
      break;
    default:
      level->product = factor;
  }
  level->product_operator = '\0';
}

/* expression = terme { ("+" | "-") terme }: a complete term joins the sum,
   through the operator waiting for it. */
void add_term(Reader* reader, Level* level) {
  switch (level->sum_operator) {
    case '+':
      level->sum = reader->checked(level->sum + level->product, level->sum_offset);
      break;
    case '-':
      level->sum = reader->checked(level->sum - level->product, level->sum_offset);
      break;
    default:
      level->sum = level->product;
  }
  level->sum_operator = '\0';
}

void start_level(Level* level, size_t open_offset) {
  level->sum = 0.0;
  level->product = 0.0;
  level->sum_offset = 0;
  level->product_offset = 0;
  level->open_offset = open_offset;
  level->sum_operator = '\0';
  level->product_operator = '\0';
  level->negate = false;
}

/* Reads and evaluates the whole text; `end` leaves out its final line end.
   Two states alternate: an operand expected (at the start, after an
   operator, a sign or "("), then an operator or the end expected (after a
   number or ")"). */
Fault evaluate(const char* text, size_t end, double* value) {
  Level levels[kMaxDepth + 1];
  size_t depth = 0;
  start_level(&levels[0], 0);
  Reader reader{text, end, 0, Fault{}};

  for (;;) {
    // ---- An operand expected.
    Level* level = &levels[depth];
    reader.skip_blanks();
    if (reader.at == end) return {CALC_STATUT_OPERANDE, end};
    char c = text[reader.at];

    // facteur = ("+" | "-") facteur
    if (c == '+' || c == '-') {
      if (c == '-') level->negate = !level->negate;
      ++reader.at;
      continue;
    }

    // facteur = "(" expression ")"
    if (c == '(') {
      if (depth == kMaxDepth) return {CALC_STATUT_LONGUEUR, reader.at};
      start_level(&levels[++depth], reader.at);
      ++reader.at;
      continue;
    }

    // facteur = nombre
    if (is_digit(c)) {
      size_t begin = reader.at;
      while (reader.at < end && is_digit(text[reader.at])) ++reader.at;
      size_t separator = reader.at;
      if (reader.at < end && is_separator(text[reader.at])) {
        ++reader.at;
        while (reader.at < end && is_digit(text[reader.at])) ++reader.at;
      }
      double number = std::numeric_limits<double>::infinity();
      if (!number_value(text, begin, separator, reader.at, &number)) {
        reader.note(CALC_STATUT_DEBORDEMENT, begin);
      }
      add_factor(&reader, level, number);
    } else if (c == '*' || c == '/' || c == ')') {
      return {CALC_STATUT_OPERANDE, reader.at};
    } else {
      return {CALC_STATUT_SYMBOLE, reader.at};
    }

    // ---- An operator, ")" or the end expected, after a complete factor.
    for (;;) {
      reader.skip_blanks();
      if (reader.at == end) {
        if (depth > 0) return {CALC_STATUT_PARENTHESES, levels[depth].open_offset};
        add_term(&reader, &levels[0]);
        if (reader.arithmetic.status == CALC_OK) *value = levels[0].sum;
        return reader.arithmetic;
      }
      c = text[reader.at];
      level = &levels[depth];

      // terme = facteur { ("*" | "/") facteur }
      if (c == '*' || c == '/') {
        level->product_operator = c;
        level->product_offset = reader.at;
        ++reader.at;
        break;
      }

      // expression = terme { ("+" | "-") terme }
      if (c == '+' || c == '-') {
        add_term(&reader, level);
        level->sum_operator = c;
        level->sum_offset = reader.at;
        ++reader.at;
        break;
      }

      // facteur = "(" expression ")": the inner expression is complete and
      // becomes a factor of the level around it.
      if (c == ')') {
        if (depth == 0) return {CALC_STATUT_ORDRE, reader.at};
        add_term(&reader, level);
        double inner = level->sum;
        --depth;
        add_factor(&reader, &levels[depth], inner);
        ++reader.at;
        continue;
      }

      if (is_digit(c) || c == '(') return {CALC_STATUT_OPERATEUR, reader.at};
      return {CALC_STATUT_SYMBOLE, reader.at};
    }
  }
}

}  // namespace

/* Where the text ends once its final line end is left out, and whether
   anything but blanks comes before: an empty text is told apart from one
   that ends too soon. The column is counted in bytes from 1 and capped at
   INT_MAX for a text longer than that. */
int calc_calcule(const char* texte, double* valeur, int* colonne) {
  if (colonne != nullptr) *colonne = 0;
  if (texte == nullptr) return CALC_STATUT_VIDE;
  size_t end = strlen(texte);
  if (end > 0 && texte[end - 1] == '\n') {
    --end;
    if (end > 0 && texte[end - 1] == '\r') --end;
  }
  size_t first = 0;
  while (first < end && is_blank(texte[first])) ++first;
  if (first == end) return CALC_STATUT_VIDE;

  double value = 0.0;
  Fault fault = evaluate(texte, end, &value);
  if (fault.status == CALC_OK) {
    if (valeur != nullptr) *valeur = value;
    return CALC_OK;
  }
  if (colonne != nullptr) {
    *colonne = fault.offset >= static_cast<size_t>(INT_MAX) ? INT_MAX
                                                             : static_cast<int>(fault.offset + 1);
  }
  return fault.status;
}

/* One short text per status, with no line end, for the caller to place
   (after the line, beside a caret...). The same statuses come from
   calc_evalue, so each text suits both calls. */
const char* calc_message(int statut) {
  switch (statut) {
    case CALC_OK:
      return "";
    case CALC_STATUT_VIDE:
      return "Expression vide";
    case CALC_STATUT_SYMBOLE:
      return "Symbole non reconnu";
    case CALC_STATUT_PARENTHESES:
      return "Parenth\xe8" "ses non \xe9quilibr\xe9" "es";
    case CALC_STATUT_ORDRE:
      return "Parenth\xe8" "se ferm\xe9" "e sans parenth\xe8" "se ouverte";
    case CALC_STATUT_OPERANDE:
      return "Op\xe9rande manquant";
    case CALC_STATUT_LONGUEUR:
      return "Expression trop longue ou trop de parenth\xe8" "ses ouvertes";
    case CALC_STATUT_DIVISION:
      return "Division par z\xe9ro";
    case CALC_STATUT_DEBORDEMENT:
      return "Nombre trop grand ou r\xe9sultat sans valeur finie";
    case CALC_STATUT_OPERATEUR:
      return "Op\xe9rateur attendu";
    default:
      return "Erreur inconnue";
  }
}
