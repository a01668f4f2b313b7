#include "emulator/disc/synthetic_frames.h"

#include <cstring>

#include "cd/frame_sizes.h"
#include "emulator/disc/disc_image.h"

namespace pelorin::emulator {

std::uint64_t MixBits(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

namespace {

// A sawtooth of the given period, a quarter of full scale.
int Saw(std::int64_t sample, int period) {
  const auto phase = static_cast<int>(((sample % period) + period) % period);
  return (phase * 16384) / period - 8192;
}

void PutSample(std::uint8_t* at, int value) {
  const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  at[0] = static_cast<std::uint8_t>(word & 0xFF);
  at[1] = static_cast<std::uint8_t>(word >> 8);
}

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

}  // namespace

void SynthesizeAudioFrame(std::uint32_t seed, int trackNumber, std::int32_t lba, std::uint8_t* frame) {
  const int period = 90 + 37 * trackNumber;
  const std::uint64_t key = static_cast<std::uint64_t>(seed) << 40;
  for (int i = 0; i < kSamplesPerFrame; ++i) {
    const std::int64_t sample = static_cast<std::int64_t>(lba) * kSamplesPerFrame + i;
    const std::uint64_t noise = MixBits(key ^ static_cast<std::uint64_t>(sample));
    const int left = Saw(sample, period) + static_cast<int>(noise & 0x3FF) - 512;
    const int right = Saw(sample, period + 13) + static_cast<int>((noise >> 10) & 0x3FF) - 512;
    PutSample(frame + 4 * i, left);
    PutSample(frame + 4 * i + 2, right);
  }
}

void SynthesizeDataFrame(std::uint32_t seed, std::int32_t lba, std::uint8_t* frame) {
  std::memset(frame, 0, kFrameBytes);
  std::memset(frame + 1, 0xFF, 10);  // sync: 00, ten FFh, 00
  const std::int32_t absolute = lba + 150;
  frame[12] = Bcd(absolute / kFramesPerMinute);
  frame[13] = Bcd((absolute / kFramesPerSecond) % 60);
  frame[14] = Bcd(absolute % kFramesPerSecond);
  frame[15] = 0x01;  // mode 1
  const std::uint64_t key = (static_cast<std::uint64_t>(seed) << 40) ^ (static_cast<std::uint64_t>(lba) << 12);
  for (int i = 0; i < 2048; i += 8) {
    const std::uint64_t value = MixBits(key + static_cast<std::uint64_t>(i));
    std::memcpy(frame + 16 + i, &value, 8);
  }
}

}  // namespace pelorin::emulator
