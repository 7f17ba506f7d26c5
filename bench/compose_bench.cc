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
    RandomState random{seed = seed * 2654435761u + 1};
    benchmark::DoNotOptimize(ComposeSlogan(vocabulary, random));
  }
}
BENCHMARK(BM_ComposeSlogan);

void BM_ComposeOnly(benchmark::State& state) {
  Vocabulary filled;
  INITIALIZE(filled);
  std::uint32_t seed = 1;
  for (auto _ : state) {
    Vocabulary vocabulary = filled;
    RandomState random{seed = seed * 2654435761u + 1};
    benchmark::DoNotOptimize(ComposeSlogan(vocabulary, random));
  }
}
BENCHMARK(BM_ComposeOnly);

}  // namespace
}  // namespace greetpad
