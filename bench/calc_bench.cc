// One-shot evaluation of arithmetic texts: each text parsed and evaluated
// once, as a program reading formulas from a file does. calc_calcule
// against calc_evalue (the single-precision evaluator) and muparser
// (SetExpr then Eval, one parser object for all the texts).
//
// The texts are generated once from a fixed seed: 5 to 60 tokens each,
// numbers with and without decimals, the four operators, signs and
// parentheses nested up to four deep, no blanks (calc_evalue refuses them),
// and only texts all three evaluate without an error. Items processed
// counts texts.
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#include <muParser.h>

#include "benchmark/benchmark.h"
#include "toolkit/calc/calc.h"

namespace {

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // An expression of about `budget` tokens; `tokens` counts those written.
  void Expression(std::string* text, int budget, int depth, int* tokens) {
    Term(text, budget, depth, tokens);
    while (*tokens < budget) {
      *text += "+-*/"[Pick(0, 3)];
      ++*tokens;
      Term(text, budget, depth, tokens);
    }
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  void Term(std::string* text, int budget, int depth, int* tokens) {
    if (Pick(0, 9) == 0) {
      *text += '-';
      ++*tokens;
    }
    int room = budget - *tokens;
    if (depth < 4 && room >= 5 && Pick(0, 3) == 0) {
      *text += '(';
      ++*tokens;
      Expression(text, *tokens + Pick(3, room - 2), depth + 1, tokens);
      *text += ')';
      ++*tokens;
      return;
    }
    *text += std::to_string(Pick(1, 9999));
    if (Pick(0, 1) == 0) *text += "." + std::to_string(Pick(1, 99));
    ++*tokens;
  }

  std::mt19937 random_;
};

bool Muparser(mu::Parser* parser, const std::string& text, double* value) {
  try {
    parser->SetExpr(text);
    *value = parser->Eval();
    return true;
  } catch (mu::Parser::exception_type&) {
    return false;
  }
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> kept;
    Generator generator(2026);
    mu::Parser parser;
    size_t total = 0;
    while (kept.size() < 1000) {
      std::string text;
      int tokens = 0;
      generator.Expression(&text, generator.Pick(5, 60), 0, &tokens);
      if (tokens < 5 || tokens > 60) continue;
      double value;
      float single;
      if (calc_calcule(text.c_str(), &value, nullptr) != CALC_OK) continue;
      if (calc_evalue(text.c_str(), &single, nullptr) != CALC_OK) continue;
      if (!Muparser(&parser, text, &value)) continue;
      kept.push_back(text);
      total += static_cast<size_t>(tokens);
    }
    fprintf(stderr, "%zu texts, %zu tokens on average, the first: %s\n", kept.size(),
            total / kept.size(), kept[0].c_str());
    return kept;
  }();
  return texts;
}

void BM_CalcCalcule(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      double value;
      benchmark::DoNotOptimize(calc_calcule(text.c_str(), &value, nullptr));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_CalcCalcule)->Unit(benchmark::kMicrosecond);

void BM_CalcEvalue(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      float value;
      benchmark::DoNotOptimize(calc_evalue(text.c_str(), &value, nullptr));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_CalcEvalue)->Unit(benchmark::kMicrosecond);

void BM_Muparser(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  mu::Parser parser;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      double value = 0;
      benchmark::DoNotOptimize(Muparser(&parser, text, &value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_Muparser)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
