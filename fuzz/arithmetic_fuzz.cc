// Fuzzes calc_calcule against a model written the other way round: tokens
// first, then a tree by plain recursion (the first syntax fault stops it),
// then the tree evaluated operands left to right (the first arithmetic fault
// stops it); numbers by strtod in the C locale, "," made ".". The status,
// the column and the value's bits must be the model's.
//
// muparser, when built with it, checks the value on texts of digits, ".",
// + - * / ( ) and spaces that both evaluate; its reading differs elsewhere
// (x/0 is an infinity) and it may fold the sign of a zero differently.
#include <errno.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#ifdef TAVORIN_WITH_MUPARSER
#include <muParser.h>
#endif

#include "toolkit/calc/calc.h"

namespace {

// ---- The model ------------------------------------------------------------

enum TokenKind { kNumber, kOperator, kOpen, kClose, kSymbol, kEnd };

struct Token {
  TokenKind kind;
  size_t at;       // 0-based offset of the token's first byte
  char op;         // the operator, for kOperator
  std::string digits;  // the number's text, for kNumber
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Every token up to the first symbol (which is the last token then) or the
// end (where the final line end is left out).
std::vector<Token> tokens_of(const std::string& text, size_t end) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (true) {
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == end) {
      tokens.push_back({kEnd, end, 0, ""});
      return tokens;
    }
    char c = text[i];
    if (digit(c)) {
      size_t start = i;
      while (i < end && digit(text[i])) ++i;
      if (i < end && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < end && digit(text[i])) ++i;
      }
      tokens.push_back({kNumber, start, 0, text.substr(start, i - start)});
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      tokens.push_back({kOperator, i++, c, ""});
    } else if (c == '(') {
      tokens.push_back({kOpen, i++, 0, ""});
    } else if (c == ')') {
      tokens.push_back({kClose, i++, 0, ""});
    } else {
      tokens.push_back({kSymbol, i, 0, ""});
      return tokens;
    }
  }
}

// A tree node: a number, a sign applied to one child, or an operation on
// two children (indices into the node list).
struct Node {
  char kind;  // 'n' number, '~' negation, or the operator + - * /
  size_t at;  // the number's first digit, or the operator
  std::string digits;
  size_t left = 0;
  size_t right = 0;
};

struct Outcome {
  int status;
  int column;
  double value;
};

// A status with no column and no value (CALC_STATUT_VIDE), a fault at the
// 0-based offset `at`, or a value.
Outcome status_only(int status) {
  Outcome outcome;
  outcome.status = status;
  outcome.column = 0;
  outcome.value = 0;
  return outcome;
}

Outcome fault_at(int status, size_t at) {
  Outcome outcome = status_only(status);
  outcome.column = static_cast<int>(at) + 1;
  return outcome;
}

Outcome success(double value) {
  Outcome outcome = status_only(CALC_OK);
  outcome.value = value;
  return outcome;
}

struct Parser {
  const std::vector<Token>& tokens;
  std::vector<Node> nodes;
  size_t next = 0;
  int open = 0;
  bool failed = false;
  Outcome fault = success(0);

  const Token& peek() const { return tokens[next]; }

  size_t fail(int status, size_t at) {
    if (!failed) fault = fault_at(status, at);
    failed = true;
    return 0;
  }

  size_t add(Node node) {
    nodes.push_back(node);
    return nodes.size() - 1;
  }

  size_t expression() {
    size_t left = term();
    while (!failed && peek().kind == kOperator && (peek().op == '+' || peek().op == '-')) {
      Node node{peek().op, peek().at, "", left, 0};
      ++next;
      node.right = term();
      left = add(node);
    }
    return left;
  }

  size_t term() {
    size_t left = factor();
    while (!failed && peek().kind == kOperator && (peek().op == '*' || peek().op == '/')) {
      Node node{peek().op, peek().at, "", left, 0};
      ++next;
      node.right = factor();
      left = add(node);
    }
    // After a complete term, what follows must be an operator, ")" or the
    // end.
    if (!failed) {
      const Token& t = peek();
      if (t.kind == kNumber || t.kind == kOpen) return fail(CALC_STATUT_OPERATEUR, t.at);
      if (t.kind == kSymbol) return fail(CALC_STATUT_SYMBOLE, t.at);
    }
    return left;
  }

  size_t factor() {
    if (failed) return 0;
    const Token& t = peek();
    switch (t.kind) {
      case kOperator:
        if (t.op == '+' || t.op == '-') {
          ++next;
          size_t inner = factor();
          if (t.op == '+') return inner;
          Node node{'~', t.at, "", inner, 0};
          return add(node);
        }
        return fail(CALC_STATUT_OPERANDE, t.at);
      case kNumber: {
        ++next;
        Node node{'n', t.at, t.digits};
        return add(node);
      }
      case kOpen: {
        if (open == 1000) return fail(CALC_STATUT_LONGUEUR, t.at);
        ++open;
        ++next;
        size_t inner = expression();
        if (failed) return 0;
        const Token& close = peek();
        if (close.kind != kClose) return fail(CALC_STATUT_PARENTHESES, t.at);
        --open;
        ++next;
        return inner;
      }
      case kClose:
      case kEnd:
        return fail(CALC_STATUT_OPERANDE, t.at);
      case kSymbol:
        return fail(CALC_STATUT_SYMBOLE, t.at);
    }
    return 0;
  }
};

struct Evaluator {
  const std::vector<Node>& nodes;
  locale_t c_locale;
  bool failed = false;
  Outcome fault = success(0);

  double fail(int status, size_t at) {
    if (!failed) fault = fault_at(status, at);
    failed = true;
    return 0;
  }

  double checked(double value, size_t at) {
    return isfinite(value) ? value : fail(CALC_STATUT_DEBORDEMENT, at);
  }

  double value(size_t index) {
    const Node& node = nodes[index];
    if (node.kind == 'n') {
      std::string copy = node.digits;
      for (char& c : copy) {
        if (c == ',') c = '.';
      }
      return checked(strtod_l(copy.c_str(), nullptr, c_locale), node.at);
    }
    if (node.kind == '~') return -value(node.left);
    double a = value(node.left);
    if (failed) return 0;
    double b = value(node.right);
    if (failed) return 0;
    switch (node.kind) {
      case '+': return checked(a + b, node.at);
      case '-': return checked(a - b, node.at);
      case '*': return checked(a * b, node.at);
      default: return b == 0 ? fail(CALC_STATUT_DIVISION, node.at) : checked(a / b, node.at);
    }
  }
};

locale_t c_locale = nullptr;

Outcome model(const std::string& text) {
  size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') {
    --end;
    if (end > 0 && text[end - 1] == '\r') --end;
  }
  if (text.find_first_not_of(" \t") >= end) return status_only(CALC_STATUT_VIDE);

  std::vector<Token> tokens = tokens_of(text, end);
  Parser parser{tokens, {}};
  size_t root = parser.expression();
  if (!parser.failed && parser.peek().kind == kClose) {
    parser.fail(CALC_STATUT_ORDRE, parser.peek().at);
  }
  if (parser.failed) return parser.fault;

  Evaluator evaluator{parser.nodes, c_locale};
  double value = evaluator.value(root);
  if (evaluator.failed) return evaluator.fault;
  return success(value);
}

bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

#ifdef TAVORIN_WITH_MUPARSER
// muparser's value of `text`, when it gives one.
bool muparser_value(const std::string& text, double* value) {
  try {
    mu::Parser parser;
    parser.SetExpr(text);
    *value = parser.Eval();
    return true;
  } catch (mu::Parser::exception_type&) {
    return false;
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c_locale == nullptr) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));  // a text ends at its first NUL

  const double untouched = -7.25;
  double value = untouched;
  int column = -1;
  int status = calc_calcule(text.c_str(), &value, &column);
  Outcome expected = model(text);
  double wanted = expected.status == CALC_OK ? expected.value : untouched;
  if (status != expected.status || column != expected.column || !same_bits(value, wanted)) {
    fprintf(stderr, "text \"%s\": status %d column %d value %.17g (%a), model %d column %d value "
            "%.17g (%a)\n", text.c_str(), status, column, value, value, expected.status,
            expected.column, wanted, wanted);
    abort();
  }

#ifdef TAVORIN_WITH_MUPARSER
  if (status == CALC_OK && text.find_first_not_of("0123456789.+-*/() ") == std::string::npos) {
    double theirs = 0;
    if (muparser_value(text, &theirs) && !same_bits(theirs, value) &&
        !(theirs == 0 && value == 0)) {
      fprintf(stderr, "text \"%s\": %.17g (%a), muparser %.17g (%a)\n", text.c_str(), value,
              value, theirs, theirs);
      abort();
    }
  }
#endif
  return 0;
}
