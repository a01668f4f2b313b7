// The AccurateRip checksums of one track, computed from the audio as it is ripped.
//
// Each stereo sample is read as one 32-bit little-endian word v (left channel in the low half)
// and numbered i from 1 at the track's first sample. Only samples in the counted window add:
//   v1 = sum of v * i, modulo 2^32;
//   v2 = sum of (low 32 bits + high 32 bits of the 64-bit product v * i), modulo 2^32.
// The window is i = 1 .. N for a track of N samples, except that on the disc's first audio
// track it starts at i = 2940 (the first 2939 samples, five frames less one sample, are left
// out) and on the disc's last audio track it ends at i = N - 2940 (the last five frames are
// left out). The numbering is not restarted by the skip: the first counted sample of the
// first track is multiplied by 2940. These skips hide the drives' differing read offsets at
// the two ends of the disc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pelorin::ripper {

inline constexpr std::uint32_t kAccurateRipFirstCounted = 2940;
inline constexpr std::uint32_t kAccurateRipTailSkipped = 2940;

class AccurateRip {
 public:
  AccurateRip(std::uint32_t trackSamples, bool firstTrackOfDisc, bool lastTrackOfDisc);

  // Any split of the byte stream gives the same sums.
  void Add(std::span<const std::uint8_t> bytes);
  std::uint32_t V1() const { return v1_; }
  std::uint32_t V2() const { return v2_; }

 private:
  // `count` whole samples from `bytes`, the first of them numbered index_ + 1.
  void AddSamples(const std::uint8_t* bytes, std::size_t count);

  std::uint32_t firstCounted_;
  std::uint32_t lastCounted_;  // below firstCounted_ when nothing counts
  std::uint64_t index_ = 0;    // of the last sample seen
  std::uint32_t v1_ = 0;
  std::uint32_t v2_ = 0;
  // The start of a sample that the last piece cut in two.
  std::array<std::uint8_t, 4> partial_{};
  std::size_t partialBytes_ = 0;
};

}  // namespace pelorin::ripper
