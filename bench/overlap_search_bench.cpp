// CPU time of one block's overlap search when nothing matches, so that every candidate is
// tried: for overlaps of 2 to 26 frames in 27-frame blocks.
//   Random:  unrelated audio; most comparisons stop at the first byte.
//   Silence: both blocks silent but for the reference's last byte; every comparison runs
//            the whole 2352-byte frame before it fails. The worst case there is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/overlap_search.h"

namespace {

constexpr std::size_t kBlockBytes = 27 * 2352;

std::vector<std::uint8_t> Noise(std::uint64_t seed) {
  std::vector<std::uint8_t> bytes(kBlockBytes);
  for (auto& byte : bytes) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<std::uint8_t>(seed >> 56);
  }
  return bytes;
}

void Search(benchmark::State& state, const std::vector<std::uint8_t>& previous, const std::vector<std::uint8_t>& current) {
  const auto overlap = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    auto match = pelorin::SearchOverlap(previous, current, overlap);
    benchmark::DoNotOptimize(match);
    if (match.finding != pelorin::JitterFinding::NotFound) state.SkipWithError("a candidate matched");
  }
}

void Random(benchmark::State& state) { Search(state, Noise(1), Noise(2)); }

void Silence(benchmark::State& state) {
  const std::vector<std::uint8_t> previous(kBlockBytes, 0);
  std::vector<std::uint8_t> current(kBlockBytes, 0);
  const std::size_t half = static_cast<std::size_t>(state.range(0)) * 2352 / 2;
  current[half + 2351] = 1;  // the reference's last byte
  Search(state, previous, current);
}

}  // namespace

BENCHMARK(Random)->DenseRange(2, 26, 1);
BENCHMARK(Silence)->DenseRange(2, 26, 1);
BENCHMARK_MAIN();
