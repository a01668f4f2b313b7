#include "ripper/output/name_pattern.h"
#include "ripper/output/safe_name.h"
#include "ripper/output/temporary_names.h"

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

// The fields take what is known of the track, and a stand-in for what is not; every text from
// outside is made safe, so no title can steer a name out of the folder.
TEST(RipperNamePatternTest, FieldsTakeTheTracksTextsMadeSafe) {
  const NameFields known{.track = 3, .title = "Blue / Green", .artist = "AC/DC", .album = "Live: 1979",
                         .albumArtist = "", .year = "1979", .disc = 2};
  struct Case {
    const char* pattern;
    NameFields fields;
    const char* name;
  } const cases[] = {
      {"{artist} - {album} - {track} {title}", known, "AC-DC - Live- 1979 - 03 Blue - Green.flac"},
      {"{albumartist} {year} {disc}-%d", known, "AC-DC 1979 2-3.flac"},
      {"{track} {title}", NameFields{.track = 7}, "07 Track 07.flac"},
      {"{artist} {album} {year} {track}", NameFields{.track = 1}, "Unknown Artist Unknown Album 0000 01.flac"},
      {"{track} {title}", NameFields{.track = 1, .title = "../../etc/passwd"}, "01 __-..-etc-passwd.flac"},
      {"{track} {title}", NameFields{.track = 1, .title = "..."}, "01 ___.flac"},
      {"{track}{title}", NameFields{.track = 1, .title = "\x1b[31mred\n"}, "01[31mred.flac"},
      {"{track} {title}", NameFields{.track = 1, .title = "a\x1b[2Jb\nc"}, "01 a [2Jb c.flac"},
      {"{track} {title}", NameFields{.track = 1, .title = "<?*|\">"}, "01 ______.flac"},
      {"{track} {title}", NameFields{.track = 1, .title = "Caf\xc3\xa9 \xff\xfe ok. "}, "01 Caf\xc3\xa9 __ ok.flac"},
      {"{track} {title}", NameFields{.track = 1, .title = "  "}, "01 _.flac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto pattern = NamePattern::Parse(c.pattern);
    ASSERT_TRUE(pattern.Ok()) << pattern.Error();
    EXPECT_EQ(pattern->FileName(c.fields, ".flac"), c.name);
  }
}

// A '/' makes a folder inside the rip's folder; each folder is cleaned as a text is, so that no
// title makes one leave the folder, hide itself or vanish.
TEST(RipperNamePatternTest, ASlashMakesFoldersEachCleanedAsANameIs) {
  const NameFields known{.track = 3, .title = "Blue / Green", .artist = "AC/DC", .album = "Live: 1979",
                         .albumArtist = "", .year = "1979", .disc = 2};
  const auto album = [](const char* text) { return NameFields{.track = 1, .album = text}; };
  struct Case {
    const char* pattern;
    NameFields fields;
    const char* name;
  } const cases[] = {
      {"{albumartist} - {album}/{track}. {artist} - {title}", known, "AC-DC - Live- 1979/03. AC-DC - Blue - Green.flac"},
      {"{albumartist}/{year} {album}/disc {disc}/%02d", known, "AC-DC/1979 Live- 1979/disc 2/03.flac"},
      {"{album}/%d", album("../.."), "__-/1.flac"},
      {"{album}/%d", album("/etc/passwd"), "-etc-passwd/1.flac"},
      {"{album}/%d", album("   .hidden"), "_hidden/1.flac"},
      {"{album}/%d", album(""), "Unknown Album/1.flac"},
      {"{album}/%d", album("\x1b[2J\n"), "[2J/1.flac"},
      {" {album}/%d", album(".x"), "_x/1.flac"},
      {"a /%d", album(""), "a/1.flac"},
      {"{year}./%d", album(""), "0000/1.flac"},
      {"  /%d", album(""), "_/1.flac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto pattern = NamePattern::Parse(c.pattern);
    ASSERT_TRUE(pattern.Ok()) << pattern.Error();
    EXPECT_EQ(pattern->FileName(c.fields, ".flac"), c.name);
  }
}

// The cue sheet, the log and the playlist are the disc's, so their pattern takes only its texts.
TEST(RipperNamePatternTest, TheRecordsPatternTakesTheDiscsTextsAlone) {
  const NameFields disc{.track = 0, .album = "Live: 1979", .albumArtist = "AC/DC", .year = "1979", .disc = 2};
  EXPECT_EQ(NamePattern::Records().FileName(disc, ".cue"), "rip.cue");
  const auto whole = NamePattern::ParseRecords("{albumartist} - {album}/{albumartist} - {album} ({disc})");
  ASSERT_TRUE(whole.Ok()) << whole.Error();
  EXPECT_EQ(whole->FileName(disc, ".log"), "AC-DC - Live- 1979/AC-DC - Live- 1979 (2).log");
  for (const char* refused : {"%d", "{track}", "{title} x", "{artist}/rip", "", "../rip", "a/.rip", "x/"}) {
    SCOPED_TRACE(refused);
    const auto pattern = NamePattern::ParseRecords(refused);
    ASSERT_FALSE(pattern.Ok());
    EXPECT_EQ(pattern.FailedField(), RequestField::RecordsPattern);
    EXPECT_EQ(pattern.Error().rfind("records pattern '", 0), 0u) << pattern.Error();
  }
}

// However long the texts, the name and every temporary name made from it fit the file system's
// 255 bytes; the texts give way, each cut on a character's edge, and the track number and the
// extension stay whole wherever the pattern puts them.
TEST(RipperNamePatternTest, LongTextsGiveWayToTheTrackNumberAndTheExtension) {
  std::string long_;
  for (int i = 0; i < 400; ++i) long_ += i % 2 == 0 ? "\xc3\xa9" : "\xe2\x82\xac";  // 400 characters: é and €
  const struct {
    const char* pattern;
    const char* number;  // where it stands: at the start, or just before the extension
    bool numberFirst;
  } cases[] = {
      {"{track} {artist} - {title}", "07 ", true},
      {"{track} {artist} {album} {title}", "07 ", true},
      {"{title} - {artist} - %03d", " - 007", false},
      {"{albumartist} {year} {title} {track}", " 07", false},
      {"{albumartist}/{album} {album}/{track} {artist} {title}", "07 ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto pattern = NamePattern::Parse(c.pattern);
    ASSERT_TRUE(pattern.Ok()) << pattern.Error();
    const std::string path =
        pattern->FileName({.track = 7, .title = long_, .artist = long_, .album = long_, .albumArtist = long_}, ".flac");
    // Each folder is held to the same length as a file's name.
    for (std::size_t from = 0, slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
      EXPECT_LE(slash - from, kMaxFinalNameBytes);
      EXPECT_GT(slash - from, 0u);
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_LE(name.size(), kMaxFinalNameBytes);
    // Each text gives way a byte at a time, a character of up to three bytes each.
    EXPECT_GT(name.size(), kMaxFinalNameBytes - 3 * 4) << "cut further than it had to be";
    EXPECT_LE(TemporaryPath("/m/" + name).filename().string().size(), kMaxFileNameBytes);
    ASSERT_GT(name.size(), 5u);
    EXPECT_EQ(name.substr(name.size() - 5), ".flac");
    const std::string stem = name.substr(0, name.size() - 5);
    const std::string number = c.number;
    if (c.numberFirst) {
      EXPECT_EQ(stem.substr(0, number.size()), number);
    } else {
      EXPECT_EQ(stem.substr(stem.size() - number.size()), number);
    }
    for (std::size_t at = 0; at < path.size();) {
      const std::size_t length = Utf8SequenceAt(path, at);
      ASSERT_GT(length, 0u) << "cut inside a character at byte " << at;
      at += length;
    }
  }
}

TEST(RipperNamePatternTest, RefusesPatternsThatLeaveTheFolderOrMisname) {
  struct Case {
    const char* pattern;
    const char* reason;
  } const cases[] = {
      {"", "empty"},
      {"../track%02d", "'..'"},
      {"/etc/x%d", "may not start or end with '/'"},
      {"a//x%d", "nor hold '//'"},
      {"a/x%d/", "may not start or end with '/'"},
      {"a/.b/x%d", "may not start with '.'"},
      {"{album}/..%d", "'..'"},
      {"%d/x", "in the file's own name"},
      {"{track}/x%d", "exactly one track number"},
      {"..\\x%d", "path separator"},
      {"..%d", "'..'"},
      {"a..b%d", "'..'"},
      {"track", "exactly one track number"},
      {"{title}", "exactly one track number"},
      {"{track} %d", "exactly one track number"},
      {"{tilte} %d", "'{' starts a field"},
      {"{track", "'{' starts a field"},
      {".hidden%d", "may not start with '.'"},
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
