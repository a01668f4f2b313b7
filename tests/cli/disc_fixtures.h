// Discs for the process tests, written into a test's folder: CUE sheets with their BINs and
// virtual drive description files, plus the oracles that judge the tool's answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ripper/disc/disc_layout.h"

namespace pelorin::testing {

// A BIN of `frames` frames whose every byte depends on its position and the seed.
void WriteBin(const std::filesystem::path& path, std::int32_t frames, std::uint32_t seed);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// The audio bytes of a WAV file (its data chunk).
std::vector<std::uint8_t> WavAudio(const std::filesystem::path& path);

// libdiscid's identifier for a table of contents in frames: the lead-out, then the starts of
// tracks first, first + 1 ...
std::string LibdiscidId(int first, int last, std::int32_t leadOut, const std::vector<std::int32_t>& starts);

// An audio disc as a CUE sheet with its BIN: disc.bin of `leadOut` frames (WriteBin with `seed`)
// and disc.cue with a track at each of `starts`, written into `folder`. The BIN's bytes.
std::vector<std::uint8_t> WriteAudioDisc(const std::filesystem::path& folder, const std::vector<std::int32_t>& starts,
                                         std::int32_t leadOut, std::uint32_t seed);
// A disc of audio tracks that start at `starts`, the last ending at `leadOut`, as the ripper
// lays it out.
ripper::DiscLayout AudioLayout(const std::vector<std::int32_t>& starts, std::int32_t leadOut);
// Four bytes, least significant first, as the AccurateRip database's answers hold their numbers.
void PutLittleEndian32(std::string& out, std::uint32_t value);
// One pressing as the AccurateRip database answers it for that disc, computed from its BIN: each
// track's v1 checksum taken `shifts[i]` samples along the BIN from where track i starts (another
// pressing's cut), plus `added[i]` (a checksum that differs), with `confidence` submissions; a
// track past the end of either list has 0 there.
std::string AccurateRipPressing(const std::vector<std::uint8_t>& bin, const std::vector<std::int32_t>& starts,
                                std::int32_t leadOut, int confidence, const std::vector<std::int64_t>& shifts = {},
                                const std::vector<std::uint32_t>& added = {});

// The MusicBrainz disc id that `pelorin toc --json` gives the disc of a description file; empty,
// with the test failed and what toc said, when toc fails.
std::string MusicBrainzIdOf(const std::filesystem::path& description);
// What the tool asks the MusicBrainz service for that disc, below its base address.
std::string MusicBrainzDiscPath(const std::string& discId);

}  // namespace pelorin::testing
