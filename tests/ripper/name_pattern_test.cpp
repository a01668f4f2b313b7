#include "ripper/name_pattern.h"

#include <gtest/gtest.h>

namespace pelorin::ripper {
namespace {

TEST(RipperNamePatternTest, ExpandsTheTrackNumberAndAddsTheExtension) {
  struct Case {
    const char* pattern;
    int track;
    const char* extension;
    const char* name;
  } const cases[] = {
      {"track%02d", 1, ".wav", "track01.wav"},
      {"track%02d", 12, ".flac", "track12.flac"},
      {"%d", 7, ".mp3", "7.mp3"},
      {"%03d - song", 5, ".wav", "005 - song.wav"},
      {"song%02d.wav", 3, ".wav", "song03.wav"},
      {"song%02d.WAV", 3, ".wav", "song03.WAV"},
      {"song%02d.wav", 3, ".flac", "song03.wav.flac"},
      {"100%% %d", 2, ".wav", "100% 2.wav"},
      {"%%d%d", 4, ".wav", "%d4.wav"},
      {"%01d", 42, ".wav", "42.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto pattern = NamePattern::Parse(c.pattern);
    ASSERT_TRUE(pattern.Ok()) << pattern.Error();
    EXPECT_EQ(pattern->FileName(c.track, c.extension), c.name);
  }
  EXPECT_EQ(NamePattern().FileName(1, ".wav"), "track01.wav");
}

TEST(RipperNamePatternTest, RefusesPatternsThatLeaveTheFolderOrMisname) {
  struct Case {
    const char* pattern;
    const char* reason;
  } const cases[] = {
      {"", "empty"},
      {"../track%02d", "path separator"},
      {"sub/track%02d", "path separator"},
      {"/etc/x%d", "path separator"},
      {"..\\x%d", "path separator"},
      {"..%d", "'..'"},
      {"a..b%d", "'..'"},
      {"track", "exactly one track number"},
      {"%d-%d", "exactly one track number"},
      {"%s", "only %d"},
      {"%n%d", "only %d"},
      {"%x", "only %d"},
      {"%5d", "only %d"},
      {"%00d", "only %d"},
      {"%010d", "only %d"},
      {"x%", "only %d"},
      {"a\"b%d", "'\"'"},
      {"a\nb%d", "control"},
      {"a\x7f%d", "control"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto pattern = NamePattern::Parse(c.pattern);
    ASSERT_FALSE(pattern.Ok());
    EXPECT_NE(pattern.Error().find(c.reason), std::string::npos) << pattern.Error();
  }
  EXPECT_FALSE(NamePattern::Parse(std::string(260, 'a') + "%d").Ok());
}

}  // namespace
}  // namespace pelorin::ripper
