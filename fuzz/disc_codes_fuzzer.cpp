// What a drive or a damaged disc may return as Q sub-channel frames and as CD-Text: the
// decoders take any bytes, and the pregap search takes any answers to its reads.
//
// A Q frame that decodes holds only what a disc can: a track of 1 to 99 or the lead-out, an
// index of 0 to 99, times of less than 100 minutes, a catalogue number of 13 digits, an ISRC of
// five letters or digits and seven digits. CD-Text belongs to the disc or tracks 1 to 99. The
// search answers within its bounds, in a bounded number of reads.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ripper/disc/cd_text_decoder.h"
#include "ripper/disc/pregap_search.h"
#include "ripper/disc/q_subchannel_decoder.h"

namespace {

using pelorin::ripper::QFrame;

void Check(const QFrame& q) {
  constexpr std::int32_t kHundredMinutes = 100 * 60 * 75;
  if (q.adr == 1) {
    if (!((q.track >= 1 && q.track <= 99) || q.track == pelorin::ripper::kLeadOutTrack)) std::abort();
    if (q.index < 0 || q.index > 99 || q.relative < 0 || q.relative >= kHundredMinutes || q.absolute < 0 ||
        q.absolute >= kHundredMinutes) {
      std::abort();
    }
  } else if (q.adr == 2) {
    if (q.catalog.size() != 13) std::abort();
    for (const char c : q.catalog) {
      if (!std::isdigit(static_cast<unsigned char>(c))) std::abort();
    }
  } else if (q.adr == 3) {
    if (q.isrc.size() != 12) std::abort();
    for (std::size_t i = 0; i < q.isrc.size(); ++i) {
      const auto c = static_cast<unsigned char>(q.isrc[i]);
      if (!(std::isdigit(c) || (i < 5 && std::isupper(c)))) std::abort();
    }
  } else {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  for (std::size_t at = 0; at + pelorin::ripper::kQFrameBytes <= size; at += pelorin::ripper::kQFrameBytes) {
    if (const auto q = pelorin::ripper::DecodeQ(input.subspan(at, pelorin::ripper::kQFrameBytes))) Check(*q);
  }

  const pelorin::ripper::CdText text = pelorin::ripper::DecodeCdText(input);
  for (const auto& [track, entry] : text.entries) {
    if (track < 0 || track > 99 || entry.title.size() > 256 * 12) std::abort();
  }

  // The input's frames answer the search's reads, frame n by the input's frame n modulo their
  // count; its first bytes place the track.
  const std::size_t frames = size / pelorin::ripper::kQFrameBytes;
  if (frames == 0 || size < 3) return 0;
  const int track = 1 + data[0] % 99;
  const std::int32_t previous = data[1];
  const std::int32_t start = previous + 1 + data[2] * 16;
  const pelorin::ripper::QReader read = [&](std::int32_t frame) {
    if (frame < 0) std::abort();
    const std::size_t n = static_cast<std::size_t>(frame) % frames;
    return pelorin::ripper::DecodeQ(input.subspan(n * pelorin::ripper::kQFrameBytes, pelorin::ripper::kQFrameBytes));
  };
  const auto search = pelorin::ripper::FindPregap(read, track, previous, start);
  if (search.pregapStart && (*search.pregapStart < previous || *search.pregapStart >= start)) std::abort();
  if (search.reads > 40 * 33) std::abort();
  const auto hidden = pelorin::ripper::FindHiddenTrack(read, track, start);
  if (hidden.pregapStart && *hidden.pregapStart != 0) std::abort();
  return 0;
}
