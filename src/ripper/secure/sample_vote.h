// The audio of a few frames settled from several reads of them, sample by sample: a sample is
// settled when one value has been read at least two times more often than any other, counting
// only the reads whose C2 pointers left it alone, or three times more often counting them all (a
// drive whose pointers keep flagging a good sample must not keep it unsettled for ever). Damage
// that reads differently each time never reaches that lead, so a scratch is settled only by
// reads that agree; damage that reads the same every time cannot be told from the disc's audio
// here at all, which is why the checksums of the database still judge the result.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelorin::ripper {

class SampleVote {
 public:
  explicit SampleVote(std::size_t samples);

  // One read of every sample (4 bytes each, the left channel first); `suspect` marks (a byte per
  // sample, non-zero) the samples that the drive's C2 pointers flagged.
  void Add(std::span<const std::uint8_t> audio, std::span<const std::uint8_t> suspect = {});

  std::size_t Reads() const { return reads_; }
  bool Settled(std::size_t sample) const;
  std::size_t Unsettled() const;
  // The leading value of every sample, settled or not.
  std::vector<std::uint8_t> Audio() const;

 private:
  struct Candidate {
    std::uint32_t value = 0;
    std::uint16_t count = 0;    // every read of it
    std::uint16_t unflagged = 0;  // the reads whose pointers did not flag it
  };
  // Few reads disagree on a sample, so a short list per sample is all it needs.
  std::vector<std::vector<Candidate>> candidates_;
  std::size_t reads_ = 0;
};

}  // namespace pelorin::ripper
