/*
 * Checks how a look-up's result and a rip's two checksums turn into a verdict and its text. Found
 * builds a look-up in memory, so no server is involved; JudgeTrack then weighs the pressings for
 * one track, and VerdictText puts the outcome into words. When the disc was found the pressings
 * decide, and otherwise the look-up's own state does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_verdict.h"

namespace pelorin::ripper {
namespace {

using Kind = AccurateRipVerdict::Kind;

// Three different values, and kOther + 1 below differs from them all, so a match can come only
// from the entry meant to match.
constexpr std::uint32_t kV1 = 0x0a0a0a0a, kV2 = 0x0b0b0b0b, kOther = 0x0c0c0c0c;

// A found disc whose pressings hold, for the track judged, these (confidence, checksum) entries;
// an entry of confidence -1 leaves that pressing without the track.
AccurateRipLookup Found(const std::vector<std::pair<int, std::uint32_t>>& entries) {
  AccurateRipLookup lookup;
  lookup.state = AccurateRipLookup::State::Found;
  for (const auto& [confidence, crc] : entries) {
    AccurateRipPressing pressing;
    // Its confidence of 3 would show in the totals if this track were counted too: 12 of 12 would
    // become 12 of 15.
    pressing.tracks.push_back({.confidence = 3, .crc = kOther, .crc450 = 0});  // track 0, never judged
    // Without the entry the pressing is one track short, which is not the same input as an entry
    // of confidence 0.
    if (confidence >= 0) {
      pressing.tracks.push_back({.confidence = static_cast<std::uint8_t>(confidence), .crc = crc, .crc450 = 0});
    }
    lookup.response.pressings.push_back(pressing);
  }
  return lookup;
}

TEST(RipperAccurateRipVerdictTest, JudgesATrackByEveryPressing) {
  struct Case {
    const char* name;
    AccurateRipLookup lookup;
    Kind kind;
    // Confidence sums the pressings that match in the version reported, total sums them all. With
    // 9 for v1 and 2 for v2 the verdict is v2 with 2 of 11, not 11 of 11.
    int version, confidence, total;
    std::string text;
  } const cases[] = {
      {"v2 matches", Found({{12, kV2}}), Kind::Accurate, 2, 12, 12, "accurately ripped (v2, confidence 12 of 12)"},
      {"v1 matches", Found({{4, kV1}}), Kind::Accurate, 1, 4, 4, "accurately ripped (v1, confidence 4 of 4)"},
      {"v2 wins over a larger v1", Found({{9, kV1}, {2, kV2}}), Kind::Accurate, 2, 2, 11,
       "accurately ripped (v2, confidence 2 of 11)"},
      {"pressings that match add up", Found({{5, kV2}, {3, kOther}, {7, kV2}}), Kind::Accurate, 2, 12, 15,
       "accurately ripped (v2, confidence 12 of 15)"},
      {"a match on the second pressing", Found({{20, kOther}, {1, kV1}}), Kind::Accurate, 1, 1, 21,
       "accurately ripped (v1, confidence 1 of 21)"},
      {"no pressing matches", Found({{10, kOther}, {5, kOther + 1}}), Kind::NotAccurate, 0, 0, 15,
       "not accurate (15 submissions)"},
      {"one other submission", Found({{1, kOther}}), Kind::NotAccurate, 0, 0, 1, "not accurate (1 submission)"},
      {"beyond every pressing's entries", Found({{-1, 0}, {-1, 0}}), Kind::NotInDatabase, 0, 0, 0,
       "not in the database"},
      // A placeholder's checksum proves nothing, even when it equals the rip's.
      {"only placeholders, one equal to v2", Found({{0, kV2}, {0, 0}}), Kind::NotInDatabase, 0, 0, 0,
       "not in the database"},
      {"a placeholder beside a real entry", Found({{0, kV2}, {6, kOther}}), Kind::NotAccurate, 0, 0, 6,
       "not accurate (6 submissions)"},
  };
  for (const auto& c : cases) {
    const auto verdict = JudgeTrack(c.lookup, 1, kV1, kV2);
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    EXPECT_EQ(verdict.version, c.version) << c.name;
    EXPECT_EQ(verdict.confidence, c.confidence) << c.name;
    EXPECT_EQ(verdict.totalConfidence, c.total) << c.name;
    EXPECT_EQ(VerdictText(verdict), c.text) << c.name;
  }
}

TEST(RipperAccurateRipVerdictTest, ALookupWithoutAnAnswerDecidesEveryTrack) {
  AccurateRipLookup unknown;
  unknown.state = AccurateRipLookup::State::NotInDatabase;
  AccurateRipLookup offline;
  offline.state = AccurateRipLookup::State::NotVerified;
  offline.reason = "offline: could not find www.example.invalid";
  struct Case {
    // Some cases bind this reference to a temporary; the braces of the aggregate extend its life
    // to that of the array, which a constructor of Case would not do.
    const AccurateRipLookup& lookup;
    // -1 lies before the first track and gets the same answer as a track past the last, although
    // the disc was found.
    int track;
    Kind kind;
    std::string text;
  } const cases[] = {
      {unknown, 0, Kind::NotInDatabase, "not in the database"},
      {offline, 0, Kind::NotVerified, "not verified: offline: could not find www.example.invalid"},
      {AccurateRipLookup{}, 0, Kind::NotVerified, "not verified: no look-up was made"},
      {Found({{5, kV2}}), -1, Kind::NotInDatabase, "not in the database"},
  };
  for (const auto& c : cases) {
    const auto verdict = JudgeTrack(c.lookup, c.track, kV1, kV2);
    EXPECT_EQ(verdict.kind, c.kind) << c.text;
    EXPECT_EQ(VerdictText(verdict), c.text);
  }
}

}  // namespace
}  // namespace pelorin::ripper
