// The CUETools database's work on a rip of a 60-minute disc (random audio): the syndromes of
// the whole stream (what a verify adds to reading the files), the search for an entry's place,
// the region's CRC, and the repair of damaged frames from a parity, with the peak resident
// memory. The parity is made by the same arithmetic from the undamaged audio: the suites check
// that arithmetic against a slow reference; this measures its speed.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "ripper/ctdb/ctdb_verify.h"
#include "ripper/ctdb/disc_syndromes.h"

namespace {

using namespace pelorin::ripper::ctdb;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kFrames = 60 * 60 * 75;
constexpr std::size_t kPieceBytes = 27 * 2352;  // what one read of the copy pass brings

// The disc's audio, piece by piece, so that the bench holds no more of it than a rip does.
template <class Take>
void Stream(unsigned seed, const std::vector<std::pair<std::int64_t, std::uint8_t>>& damage, Take take) {
  std::mt19937_64 random(seed);
  std::vector<std::uint8_t> piece(kPieceBytes);
  const std::int64_t total = kFrames * 2352;
  auto next = damage.begin();
  for (std::int64_t at = 0; at < total; at += static_cast<std::int64_t>(piece.size())) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::int64_t>(kPieceBytes, total - at));
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint64_t v = random();
      for (int b = 0; b < 8; ++b) piece[i + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    for (; next != damage.end() && next->first < at + static_cast<std::int64_t>(size); ++next) {
      piece[static_cast<std::size_t>(next->first - at)] ^= next->second;
    }
    take(std::span<const std::uint8_t>(piece.data(), size));
  }
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main() {
  // 300 samples of each of 20 frames in the middle of the disc read wrong: a scratch.
  std::vector<std::pair<std::int64_t, std::uint8_t>> damage;
  for (std::int64_t frame = kFrames / 2; frame < kFrames / 2 + 20; ++frame) {
    for (std::int64_t sample = 0; sample < 300; ++sample) damage.push_back({frame * 2352 + sample * 4, 0x5A});
  }

  auto start = Clock::now();
  SyndromeAccumulator clean;
  Stream(1, {}, [&](std::span<const std::uint8_t> pcm) { clean.Add(pcm); });
  const DiscSyndromes reference = std::move(clean).Finish();
  const double syndromeSeconds = Seconds(start);

  CtdbParity parity;
  parity.rows = kMaxParityWords;
  parity.syndromes.resize(static_cast<std::size_t>(kStrideWords) * kMaxParityWords);
  std::array<std::uint16_t, kMaxParityWords> column{};
  for (int c = 0; c < kStrideWords; ++c) {
    reference.RegionColumn(c, 0, column);
    std::copy(column.begin(), column.end(), parity.syndromes.begin() + static_cast<std::ptrdiff_t>(c) * kMaxParityWords);
  }
  CtdbEntry entry;
  entry.strideSamples = kCtdbStrideSamples;
  entry.parityWords = kMaxParityWords;
  entry.firstColumn.assign(parity.syndromes.begin(), parity.syndromes.begin() + kMaxParityWords);

  start = Clock::now();
  RegionCrc crc(reference.Words(), 0);
  Stream(1, {}, [&](std::span<const std::uint8_t> pcm) { crc.Add(pcm); });
  const double crcSeconds = Seconds(start);

  start = Clock::now();
  SyndromeAccumulator damagedAccumulator;
  Stream(1, damage, [&](std::span<const std::uint8_t> pcm) { damagedAccumulator.Add(pcm); });
  const DiscSyndromes damaged = std::move(damagedAccumulator).Finish();
  const double damagedSeconds = Seconds(start);

  start = Clock::now();
  const auto placed = PlaceEntry(damaged, entry);
  const double placeSeconds = Seconds(start);
  if (!placed) {
    std::printf("the damaged rip was not placed\n");
    return 1;
  }
  start = Clock::now();
  const auto fixes = PlanRepair(damaged, parity, *placed);
  const double repairSeconds = Seconds(start);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("60-minute disc, %lld frames, random audio\n", static_cast<long long>(kFrames));
  std::printf("| step | seconds |\n|---|---|\n");
  std::printf("| syndromes of the whole stream (verify) | %.2f |\n", syndromeSeconds);
  std::printf("| CRC of the region | %.2f |\n", crcSeconds);
  std::printf("| syndromes of a damaged rip | %.2f |\n", damagedSeconds);
  std::printf("| placing an entry | %.3f |\n", placeSeconds);
  std::printf("| planning the repair of 20 frames x 300 samples (%zu words fixed) | %.3f |\n",
              fixes.Ok() ? fixes->size() : 0, repairSeconds);
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return fixes.Ok() && fixes->size() == damage.size() ? 0 : 1;
}
