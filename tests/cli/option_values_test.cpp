#include "cli/option_values.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelorin::cli {
namespace {

using ripper::AudioFormat;

struct TrackListCase {
  const char* text;
  std::vector<int> tracks;  // empty: refused
  const char* reason = "";
};

TEST(CliTrackListTest, ReadsListsAndRefusesWhatCannotNameTracks) {
  const TrackListCase cases[] = {
      {"1", {1}},
      {"1,3-5", {1, 3, 4, 5}},
      {"5,2", {5, 2}},
      {"7-7", {7}},
      {"98-99", {98, 99}},
      {"", {}, "expected track numbers"},
      {"0", {0}},
      {"0-2", {0, 1, 2}},
      {"100", {}, "expected track numbers"},
      {"1,,2", {}, "expected track numbers"},
      {"1,", {}, "expected track numbers"},
      {"-3", {}, "expected track numbers"},
      // An open end: the plan knows how far the disc goes.
      {"3-", {3, ripper::kToTheLastTrack}},
      {"1,3-", {1, 3, ripper::kToTheLastTrack}},
      {"3-,1", {3, ripper::kToTheLastTrack, 1}},
      {"-", {}, "expected track numbers"},
      {"0-", {0, ripper::kToTheLastTrack}},
      {"3-,3", {}, "track 3 is listed twice"},
      {"+2", {}, "expected track numbers"},
      {"2x", {}, "expected track numbers"},
      {"1 ,2", {}, "expected track numbers"},
      {"5-3", {}, "runs backwards"},
      {"1-3,2", {}, "track 2 is listed twice"},
      {"4,4", {}, "track 4 is listed twice"},
      {"99999999999999999999", {}, "expected track numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseTrackList(c.text);
    if (c.tracks.empty()) {
      ASSERT_FALSE(parsed.Ok());
      EXPECT_NE(parsed.Error().find(c.reason), std::string::npos) << parsed.Error();
      EXPECT_NE(parsed.Error().find("--tracks"), std::string::npos);
    } else {
      ASSERT_TRUE(parsed.Ok()) << parsed.Error();
      EXPECT_EQ(*parsed, c.tracks);
    }
  }
}

TEST(CliFrameRangeTest, EndIsTheFirstFrameNotExtracted) {
  const auto range = ParseFrameRange("150:4650");
  ASSERT_TRUE(range.Ok());
  EXPECT_EQ(range->start, 150);
  EXPECT_EQ(range->end, 4650);
  for (const char* bad : {"", "5", "5:", ":5", "5:5", "9:3", "-1:5", "1:2:3", "a:b", "0:2147483648", " 1:2"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseFrameRange(bad).Ok());
  }
  EXPECT_TRUE(ParseFrameRange("0:2147483647").Ok());
}

TEST(CliBoundedIntegerTest, KeepsWithinTheBoundsAndNamesTheOption) {
  struct Case {
    const char* text;
    std::int32_t min, max;
    std::optional<std::int32_t> value;
  } const cases[] = {
      {"1", 1, 27, 1},     {"27", 1, 27, 27}, {"0", 1, 27, {}},      {"28", 1, 27, {}},
      {"-1", -5, 5, -1},   {"-6", -5, 5, {}}, {"", 0, 9, {}},        {"3.5", 0, 9, {}},
      {"0x10", 0, 99, {}}, {"1e2", 0, 999, {}}, {"4294967297", 0, 2147483647, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseBoundedInteger("--blocks", c.text, c.min, c.max);
    ASSERT_EQ(parsed.Ok(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(*parsed, *c.value);
    } else {
      EXPECT_EQ(parsed.Error().rfind("--blocks: ", 0), 0u) << parsed.Error();
    }
  }
}

TEST(CliNamedValuesTest, JitterModesFormatsAndLetters) {
  EXPECT_EQ(*ParseJitterMode("none"), None);
  EXPECT_EQ(*ParseJitterMode("OnError"), OnError);
  EXPECT_EQ(*ParseJitterMode("ALWAYS"), Always);
  EXPECT_NE(ParseJitterMode("sometimes").Error().find("none, onerror, always"), std::string::npos);
  EXPECT_EQ(*ParseAudioFormat("flac"), AudioFormat::Flac);
  EXPECT_EQ(*ParseAudioFormat("MP3"), AudioFormat::Mp3);
  EXPECT_FALSE(ParseAudioFormat("ogg").Ok());
  EXPECT_EQ(*ParseDriveLetter("d"), 'D');
  EXPECT_EQ(*ParseDriveLetter("E:"), 'E');
  for (const char* bad : {"", "DE", "1", ":", "D::"}) EXPECT_FALSE(ParseDriveLetter(bad).Ok()) << bad;
}

// The reads go into the first lossless format asked; the others are made from its files.
TEST(CliNamedValuesTest, FormatListsReadIntoTheFirstLosslessFormat) {
  using F = AudioFormat;
  struct Case {
    const char* text;
    std::optional<F> read;  // nothing: refused
    std::vector<F> also;
  } const cases[] = {
      {"flac", F::Flac, {}},
      {"flac,mp3", F::Flac, {F::Mp3}},
      {"mp3,flac", F::Flac, {F::Mp3}},
      {"mp3,WAV,flac", F::Wav, {F::Mp3, F::Flac}},
      {"mp3", F::Mp3, {}},
      {"flac,flac", std::nullopt, {}},
      {"flac,ogg", std::nullopt, {}},
      {",", std::nullopt, {}},
      {"flac,", std::nullopt, {}},
      {"", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseAudioFormats(c.text);
    ASSERT_EQ(parsed.Ok(), c.read.has_value());
    if (!c.read) {
      EXPECT_EQ(parsed.Error().rfind("--format: ", 0), 0u) << parsed.Error();
      continue;
    }
    EXPECT_EQ(parsed->read, *c.read);
    EXPECT_EQ(parsed->also, c.also);
  }
}

}  // namespace
}  // namespace pelorin::cli
