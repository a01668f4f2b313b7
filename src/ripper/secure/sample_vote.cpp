/*
 * Settles audio by vote. Each read is taken apart into one 32-bit value per stereo sample and
 * counted in that sample's list of candidates, once for all reads and once for unflagged ones. The
 * queries work from these lists alone, so they can be asked between reads, and a later read that
 * disagrees can unsettle a sample again.
 */
#include "ripper/secure/sample_vote.h"

#include <algorithm>

namespace pelorin::ripper {
namespace {

constexpr int kUnflaggedLeadToSettle = 2;
constexpr int kLeadToSettle = 3;

// The margin of the most-read value over the next, by `count`.
template <class Count>
int Lead(const auto& list, Count count) {
  // Counts of 4, 1 and 2 give 4 - 2 = 2. A tie for first place gives 0, and a value with no rival
  // leads by its whole count.
  int first = 0;
  int second = 0;
  for (const auto& c : list) {
    const int n = count(c);
    if (n > first) {
      second = first;
      first = n;
    } else if (n > second) {
      second = n;
    }
  }
  return first - second;
}

std::uint32_t SampleAt(std::span<const std::uint8_t> audio, std::size_t sample) {
  const std::uint8_t* p = audio.data() + sample * 4;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

SampleVote::SampleVote(std::size_t samples) : candidates_(samples) {}

void SampleVote::Add(std::span<const std::uint8_t> audio, std::span<const std::uint8_t> suspect) {
  ++reads_;
  const std::size_t samples = std::min(candidates_.size(), audio.size() / 4);
  for (std::size_t i = 0; i < samples; ++i) {
    // A sample beyond the end of `suspect` counts as unflagged, so an empty span flags nothing.
    const bool flagged = i < suspect.size() && suspect[i] != 0;
    const std::uint32_t value = SampleAt(audio, i);
    auto& list = candidates_[i];
    auto found = std::find_if(list.begin(), list.end(), [value](const Candidate& c) { return c.value == value; });
    if (found == list.end()) found = list.insert(list.end(), Candidate{value, 0, 0});
    ++found->count;
    if (!flagged) ++found->unflagged;
  }
}

bool SampleVote::Settled(std::size_t sample) const {
  const auto& list = candidates_[sample];
  // Two unflagged reads that agree are enough with no rival; if every read was flagged, it takes
  // three.
  return Lead(list, [](const Candidate& c) { return int{c.unflagged}; }) >= kUnflaggedLeadToSettle ||
         Lead(list, [](const Candidate& c) { return int{c.count}; }) >= kLeadToSettle;
}

std::size_t SampleVote::Unsettled() const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < candidates_.size(); ++i) count += Settled(i) ? 0 : 1;
  return count;
}

std::vector<std::uint8_t> SampleVote::Audio() const {
  std::vector<std::uint8_t> audio(candidates_.size() * 4);
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const auto& list = candidates_[i];
    // Of equal counts the first in the list wins, which is the value read earliest; a sample
    // without reads becomes zero.
    const auto best = std::max_element(list.begin(), list.end(),
                                       [](const Candidate& a, const Candidate& b) { return a.count < b.count; });
    const std::uint32_t value = best == list.end() ? 0 : best->value;
    for (int k = 0; k < 4; ++k) audio[i * 4 + k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  return audio;
}

}  // namespace pelorin::ripper
