// The cost of one slogan composition, beside the run's pauses of ~200 ms.
#include <benchmark/benchmark.h>

#include "slogan/slogan.h"

namespace greetpad {
namespace {

void BM_ComposeSlogan(benchmark::State& state) {
  std::uint32_t seed = 1;
  for (auto _ : state) {
    Vocabulary vocabulary;
    INITIALIZE(vocabulary);
    RunState run;
    run.random.S = seed = seed * 2654435761u + 1;
    ComposeSlogan(vocabulary, run);
    benchmark::DoNotOptimize(run.LINE);
  }
}
BENCHMARK(BM_ComposeSlogan);

void BM_ComposeOnly(benchmark::State& state) {
  Vocabulary filled;
  INITIALIZE(filled);
  std::uint32_t seed = 1;
  for (auto _ : state) {
    Vocabulary vocabulary = filled;
    RunState run;
    run.random.S = seed = seed * 2654435761u + 1;
    ComposeSlogan(vocabulary, run);
    benchmark::DoNotOptimize(run.LINE);
  }
}
BENCHMARK(BM_ComposeOnly);

}  // namespace
}  // namespace greetpad
