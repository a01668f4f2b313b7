#include "emulator/faults/audio_damage.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "cd/frame_sizes.h"
#include "emulator/disc/disc_image.h"
#include "emulator/disc/synthetic_frames.h"

namespace pelorin::emulator {
namespace {

using SampleSet = std::bitset<kSamplesPerFrame>;

// The samples of one disc frame that a read gets wrong, and the key of the values it gets.
struct FrameDamage {
  SampleSet samples;
  std::uint64_t key = 0;
};

std::uint64_t Key(std::uint64_t a, std::uint64_t b) { return MixBits(a ^ MixBits(b)); }

// Exactly `count` different samples in as many draws (Floyd's selection), so a dense fault
// costs no more than a sparse one.
SampleSet Choose(std::uint16_t count, std::uint64_t key) {
  SampleSet chosen;
  for (int j = kSamplesPerFrame - std::min<int>(count, kSamplesPerFrame); j < kSamplesPerFrame; ++j) {
    const auto pick = static_cast<std::size_t>(MixBits(key + static_cast<std::uint64_t>(j)) %
                                               static_cast<std::uint64_t>(j + 1));
    chosen.set(chosen.test(pick) ? static_cast<std::size_t>(j) : pick);
  }
  return chosen;
}

void AddFaults(const std::vector<DamageFault>& faults, std::int64_t frame, std::uint64_t read, FrameDamage& damage) {
  for (const DamageFault& fault : faults) {
    if (frame < fault.firstFrame || frame >= fault.endFrame) continue;
    const std::uint64_t key = Key(Key(fault.seed, static_cast<std::uint64_t>(frame)), read);
    damage.samples |= Choose(fault.samplesPerFrame, key);
    damage.key = Key(damage.key, key);
  }
}

// Stable damage depends on the frame alone; unstable damage on the read as well.
FrameDamage DamageOf(const FaultPlan& plan, std::int64_t frame, std::uint32_t serial) {
  FrameDamage damage;
  AddFaults(plan.corrupt, frame, 0, damage);
  AddFaults(plan.unstable, frame, serial, damage);
  return damage;
}

// Every byte of a damaged sample is flipped by a nonzero pattern, so each one differs from the
// disc and the pointers that flag it flag a byte that is really wrong.
std::uint32_t Garble(std::uint64_t key, int sample) {
  return static_cast<std::uint32_t>(MixBits(key + static_cast<std::uint64_t>(sample))) | 0x01010101u;
}

// A drive with poor pointers misses about one bad sample in four and flags about one good
// sample in 256, the same way at the same place.
bool ReportedWrongly(std::int64_t frame, int sample, bool bad) {
  constexpr std::uint64_t kWrongPointers = 0xC2C2C2C2ull << 32;
  const std::uint64_t draw =
      MixBits(kWrongPointers ^ (static_cast<std::uint64_t>(frame) << 10) ^ static_cast<std::uint64_t>(sample));
  return bad ? draw % 4 != 0 : draw % 256 == 0;
}

// Calls visit(frame, damage) for each disc frame that meets the stream bytes [offset, offset + length).
template <typename Visit>
void ForEachFrame(const FaultPlan& plan, std::uint32_t serial, std::int64_t offset, std::uint32_t length,
                  Visit visit) {
  const auto frameOf = [](std::int64_t byte) { return (byte - (byte < 0 ? kFrameBytes - 1 : 0)) / kFrameBytes; };
  const std::int64_t last = frameOf(offset + length - 1);
  for (std::int64_t frame = frameOf(offset); frame <= last; ++frame) visit(frame, DamageOf(plan, frame, serial));
}

// Calls mark(at, b) for byte b of the sample when it lies in the window of `length` bytes from `offset`.
template <typename Mark>
void ForSampleBytes(std::int64_t frame, int sample, std::int64_t offset, std::uint32_t length, Mark mark) {
  const std::int64_t start = frame * kFrameBytes + 4LL * sample - offset;
  for (int b = 0; b < 4; ++b) {
    if (start + b >= 0 && start + b < length) mark(static_cast<std::uint32_t>(start + b), b);
  }
}

}  // namespace

void DamagedRead::Corrupt(std::int64_t offset, std::uint8_t* bytes, std::uint32_t length) const {
  if (!Damaged() || length == 0) return;
  ForEachFrame(plan_, serial_, offset, length, [&](std::int64_t frame, const FrameDamage& damage) {
    if (damage.samples.none()) return;
    for (int sample = 0; sample < kSamplesPerFrame; ++sample) {
      if (!damage.samples.test(static_cast<std::size_t>(sample))) continue;
      const std::uint32_t garble = Garble(damage.key, sample);
      ForSampleBytes(frame, sample, offset, length,
                     [&](std::uint32_t at, int b) { bytes[at] ^= static_cast<std::uint8_t>(garble >> (8 * b)); });
    }
  });
}

void DamagedRead::ErrorField(C2Quality quality, std::int64_t offset, std::uint8_t* field, std::uint16_t length) const {
  std::memset(field, 0, length);
  if (quality == C2Quality::None || (quality == C2Quality::Accurate && !Damaged())) return;
  ForEachFrame(plan_, serial_, offset, kFrameBytes, [&](std::int64_t frame, const FrameDamage& damage) {
    for (int sample = 0; sample < kSamplesPerFrame; ++sample) {
      const bool bad = damage.samples.test(static_cast<std::size_t>(sample));
      if (!(quality == C2Quality::Wrong ? ReportedWrongly(frame, sample, bad) : bad)) continue;
      ForSampleBytes(frame, sample, offset, kFrameBytes,
                     [&](std::uint32_t at, int) { field[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8)); });
    }
  });
  if (length >= kC2AndBlockBytes) {
    for (std::uint16_t i = 0; i < kC2PointerBytes; ++i) field[kC2PointerBytes] |= field[i];
  }
}

}  // namespace pelorin::emulator
