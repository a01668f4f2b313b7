#include "disc_fixtures.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <span>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "support/run_process.h"
#include "support/wav_reader.h"

#include <discid/discid.h>

namespace pelorin::testing {

void WriteBin(const std::filesystem::path& path, std::int32_t frames, std::uint32_t seed) {
  std::vector<char> bytes(static_cast<std::size_t>(frames) * 2352);
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> WavAudio(const std::filesystem::path& path) {
  std::vector<std::uint8_t> audio;
  std::string error;
  ReadWavData(path, [&](auto bytes) { audio.insert(audio.end(), bytes.begin(), bytes.end()); }, error);
  return audio;
}

std::string LibdiscidId(int first, int last, std::int32_t leadOut, const std::vector<std::int32_t>& starts) {
  std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
  int offsets[100] = {};
  offsets[0] = leadOut + 150;
  for (std::size_t i = 0; i < starts.size() && first + i <= 99; ++i) offsets[first + i] = starts[i] + 150;
  if (discid_put(disc.get(), first, last, offsets) == 0) return std::string("refused: ") + discid_get_error_msg(disc.get());
  return discid_get_id(disc.get());
}

std::vector<std::uint8_t> WriteAudioDisc(const std::filesystem::path& folder, const std::vector<std::int32_t>& starts,
                                         std::int32_t leadOut, std::uint32_t seed) {
  WriteBin(folder / "disc.bin", leadOut, seed);
  const auto two = [](std::int64_t n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
  std::string cue = "FILE \"disc.bin\" BINARY\n";
  for (std::size_t i = 0; i < starts.size(); ++i) {
    cue += "  TRACK " + two(static_cast<std::int64_t>(i + 1)) + " AUDIO\n    INDEX 01 " + two(starts[i] / 4500) + ":" +
           two(starts[i] / 75 % 60) + ":" + two(starts[i] % 75) + "\n";
  }
  WriteText(folder / "disc.cue", cue);
  return ReadBytes(folder / "disc.bin");
}

ripper::DiscLayout AudioLayout(const std::vector<std::int32_t>& starts, std::int32_t leadOut) {
  ripper::DiscLayout disc;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int32_t end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
    disc.tracks.push_back({.number = static_cast<int>(i + 1), .start = starts[i], .length = end - starts[i]});
  }
  disc.leadOut = leadOut;
  return disc;
}

void PutLittleEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

std::string AccurateRipPressing(const std::vector<std::uint8_t>& bin, const std::vector<std::int32_t>& starts,
                                std::int32_t leadOut, int confidence, const std::vector<std::int64_t>& shifts,
                                const std::vector<std::uint32_t>& added) {
  constexpr std::int64_t kFrameBytes = 2352;
  const auto id = ripper::AccurateRipDiscIdOf(AudioLayout(starts, leadOut));
  std::string out(1, static_cast<char>(starts.size()));
  PutLittleEndian32(out, id->id1);
  PutLittleEndian32(out, id->id2);
  PutLittleEndian32(out, id->cddb);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int64_t shift = i < shifts.size() ? shifts[i] : 0;
    const std::int64_t frames = (i + 1 < starts.size() ? starts[i + 1] : leadOut) - starts[i];
    ripper::AccurateRip sums(static_cast<std::uint32_t>(frames * 588), i == 0, i + 1 == starts.size());
    sums.Add(std::span(bin).subspan(static_cast<std::size_t>(starts[i] * kFrameBytes + shift * 4),
                                    static_cast<std::size_t>(frames * kFrameBytes)));
    out.push_back(static_cast<char>(confidence));
    PutLittleEndian32(out, sums.V1() + (i < added.size() ? added[i] : 0));
    PutLittleEndian32(out, 0);
  }
  return out;
}

std::string MusicBrainzIdOf(const std::filesystem::path& description) {
  const auto toc = RunPelorin({"toc", "--image", description.string(), "--json"});
  if (toc.status != 0) {
    ADD_FAILURE() << "toc: " << toc.err;
    return {};
  }
  return nlohmann::json::parse(toc.out)["musicbrainz_id"];
}

std::string MusicBrainzDiscPath(const std::string& discId) {
  return "/ws/2/discid/" + discId + "?inc=recordings+artist-credits+release-groups&cdstubs=no&fmt=json";
}

}  // namespace pelorin::testing
