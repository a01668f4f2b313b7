// Reads back the ID3v2 tag at the start of an MP3 file, from its bytes: the tests hold what the
// writer put there to what a tagger would find, without trusting the library that wrote it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pelorin::testing {

struct Id3Tag {
  std::size_t bytes = 0;  // the whole tag, header included: where the audio starts
  // Each text frame in order: its id ("TIT2"), or for a TXXX frame "TXXX:" and its description,
  // with its text in UTF-8.
  std::vector<std::pair<std::string, std::string>> frames;
};

// The tag, or a reason in `error` when the bytes do not start with a well-formed ID3v2.3 or
// v2.4 tag.
Id3Tag ReadId3Tag(std::span<const std::uint8_t> file, std::string& error);

}  // namespace pelorin::testing
