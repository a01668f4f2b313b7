// CPU time of one block's overlap search where no place fits, so that every candidate is
// tried, for overlaps of 2 to 26 frames in 27-frame blocks (the block asked for 4 bytes late,
// the search centred where the drive delivered last). The shapes that make a search slow:
//   Random:   unrelated audio; most places fail at their first byte.
//   Silence:  both blocks silent but for their last bytes; every place shares only zeros
//             of the block, which the output's last byte contradicts.
//   Constant: a signal that holds one value, and the output breaks it only at its last byte;
//             every place agrees until the very end of what it compares.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/overlap_search.h"

namespace {

constexpr std::size_t kFrameBytes = 2352;
constexpr std::size_t kBlockBytes = 27 * kFrameBytes;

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
  const pelorin::OverlapGeometry geometry{overlap * static_cast<std::int64_t>(kFrameBytes), 0,
                                          overlap * static_cast<std::int32_t>(kFrameBytes)};
  for (auto _ : state) {
    auto match = pelorin::SearchOverlap(previous, current, geometry);
    benchmark::DoNotOptimize(match);
    if (match.finding != pelorin::JitterFinding::NotFound) state.SkipWithError("a place fitted");
  }
}

void Random(benchmark::State& state) { Search(state, Noise(1), Noise(2)); }

void Silence(benchmark::State& state) {
  std::vector<std::uint8_t> previous(kBlockBytes, 0);
  previous.back() = 1;
  std::vector<std::uint8_t> current(kBlockBytes, 0);
  current.back() = 1;
  Search(state, previous, current);
}

void Constant(benchmark::State& state) {
  std::vector<std::uint8_t> previous(kBlockBytes, 0x55);
  previous.back() = 0x56;
  const std::vector<std::uint8_t> current(kBlockBytes, 0x55);
  Search(state, previous, current);
}

}  // namespace

BENCHMARK(Random)->DenseRange(2, 26, 1);
BENCHMARK(Silence)->DenseRange(2, 26, 1);
BENCHMARK(Constant)->DenseRange(2, 26, 1);
BENCHMARK_MAIN();
