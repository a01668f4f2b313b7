#include "disc_fixtures.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
