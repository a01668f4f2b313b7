// What every reader of a rip's FLAC files takes from the decoder alike: the stream info's facts
// and a frame's samples as the 16-bit little-endian bytes of CD audio, left then right.
#pragma once

#include <FLAC/stream_decoder.h>

#include <cstdint>

namespace pelorin::ripper {

struct FlacStreamInfo {
  bool cdAudio = false;            // the stream info says 16-bit stereo at 44.1 kHz
  std::uint64_t samples = 0;       // stereo samples in the file
  std::uint64_t longestBlock = 0;  // samples in the file's longest FLAC frame
};

// The decoder's metadata callback for a decoding whose `info` takes the stream info; every other
// block passes by.
template <class Decoding>
void TakeStreamInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
  if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  const FLAC__StreamMetadata_StreamInfo& stream = block->data.stream_info;
  FlacStreamInfo& info = static_cast<Decoding*>(data)->info;
  info.cdAudio = stream.channels == 2 && stream.bits_per_sample == 16 && stream.sample_rate == 44100;
  info.samples = stream.total_samples;
  info.longestBlock = stream.max_blocksize;
}

// Samples [from, to) of a decoded frame of two channels into `out`, four bytes each.
inline void InterleaveSamples(const FLAC__int32* const channels[], std::uint64_t from, std::uint64_t to,
                              std::uint8_t* out) {
  for (std::uint64_t s = from; s < to; ++s) {
    for (const FLAC__int32* channel : {channels[0], channels[1]}) {
      const auto value = static_cast<std::uint16_t>(channel[s]);
      *out++ = static_cast<std::uint8_t>(value);
      *out++ = static_cast<std::uint8_t>(value >> 8);
    }
  }
}

}  // namespace pelorin::ripper
