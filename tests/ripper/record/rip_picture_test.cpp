// The rip's picture: what came from outside stays text, the page reaches nothing outside itself,
// the strip is to scale with the smallest trouble still in sight, and each verdict has its look.
#include "ripper/record/rip_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

#include "ripper/ripped_file.h"

namespace pelorin::ripper {
namespace {

// Holds the five characters HTML gives a meaning to (angle brackets, ampersand, both quotes), a
// closing tag that could end the page's own element early, and an image that would make a browser
// fetch something.
constexpr const char* kHostile = "<script>alert(\"x\")</script> & 'Co' </dd><img src=http://127.0.0.1:9/x.png>";

const RipLogHeader kHeader{.program = "pelorin 1.4", .date = "2027-01-04 00:00:00 UTC", .givenOffset = "--offset"};

// A long disc of two tracks, track 2 with a pregap, both ripped; track 2 read again in places,
// one frame of it never settled.
DiscLayout LongDisc() {
  DiscLayout disc;
  // Track 2 starts where track 1 ends and the lead-out is 200000 + 100000, so the disc has no
  // gaps. The 2 to 1 width ratio expected of the strip rests on these lengths.
  disc.tracks = {{.number = 1, .start = 0, .length = 200000}, {.number = 2, .start = 200000, .length = 100000}};
  disc.leadOut = 300000;
  return disc;
}

// Positions here are frames of the disc, not of the file: frame 250010 lies 50010 frames into
// track 2. The counts and the lists of positions are filled in by hand, as no tracker runs, so a
// change to one needs the matching change to the other.
RipSummary LongRip() {
  RipSummary summary;
  summary.setup.vendor = "ACME";
  summary.setup.product = "CD-ROM 52X";
  // The pregap of track 2 runs from here to the track's start: 200000 - 192500 = 7500 frames, all
  // within the range of track 1.
  summary.codes.starts = {{2, 192500}};
  FileResult first = testing::RippedFile(1, 200000);
  first.planned.start = 0;
  first.planned.end = 200000;
  first.planned.wholeTrack = true;
  first.progress->jitterCorrected = 2;
  first.progress->jitterCorrectedFrames = {1000, 150000};
  FileResult second = testing::RippedFile(2, 100000);
  second.planned.start = 200000;
  second.planned.end = 300000;
  second.planned.wholeTrack = true;
  second.secure.tested = true;
  second.secure.reread = {{250000, 250027}};
  // Ranges stop before their second number, so this is the single frame 250010, inside the 27
  // frames read again above. It is what makes the second file incomplete.
  second.secure.unresolved = {{250010, 250011}};
  second.progress->failedBlocks = 1;
  second.progress->failedBlockFrames = {250000};
  summary.files = {first, second};
  return summary;
}

// The disc's strip: the first <svg class="strip disc"> to its end.
std::string DiscStrip(const std::string& page) {
  // Cutting out the one strip keeps shapes drawn elsewhere in the page from being counted by the
  // checks on it.
  const std::size_t start = page.find("<svg class=\"strip disc\"");
  EXPECT_NE(start, std::string::npos);
  return page.substr(start, page.find("</svg>", start) - start);
}

struct Shape {
  double x = 0;
  double width = 0;
};

// Each rectangle of the class in the strip, by its first frame.
std::map<int, Shape> Rects(const std::string& strip, const std::string& cls) {
  std::map<int, Shape> rects;
  const std::regex rect("<rect class=\"" + cls + "\" data-first=\"(\\d+)\" data-end=\"\\d+\" x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"([0-9.]+)\"");
  for (std::sregex_iterator it(strip.begin(), strip.end(), rect), end; it != end; ++it) {
    rects[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3])};
  }
  return rects;
}

TEST(RipperRipPictureTest, WhatCameFromOutsideStaysTextAndThePageReachesNothingOutside) {
  RipSummary summary = LongRip();
  summary.files[0].writtenAs = std::string("/m/") + kHostile + ".wav";
  summary.setup.vendor = kHostile;
  DiscTags tags;
  tags.album = kHostile;
  tags.albumArtist = kHostile;
  tags.tracks[1].title = kHostile;
  tags.tracks[2].artist = kHostile;
  const std::string page = RipPictureText(summary, LongDisc(), tags, kHeader);

  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // The escaped text still contains "src=", so a plain search would fail on a correct page. The
  // pattern wants the attribute inside an open tag, since it cannot step over a closing bracket.
  EXPECT_FALSE(std::regex_search(page, std::regex("<[^>]*\\s(src|href)\\s*=", std::regex::icase)));
  // The lookahead lets through references that start with "#p-" and fails on every other url( in
  // the page.
  EXPECT_FALSE(std::regex_search(page, std::regex("url\\((?!#p-)"))) << "only the page's own patterns";
  EXPECT_EQ(page.find("@import"), std::string::npos);
  // The page's title, the heading, the artist, the drive, the overview, the card and the path.
  const std::string escaped =
      "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;Co&#39; &lt;/dd&gt;&lt;img "
      "src=http://127.0.0.1:9/x.png&gt;";
  std::size_t seen = 0;
  // The count is exact on purpose of the check: a place that escapes twice turns "&lt;" into
  // "&amp;lt;" and lowers it, and a new place that shows one of these names raises it, so the
  // number must change with the page.
  for (std::size_t at = page.find(escaped); at != std::string::npos; at = page.find(escaped, at + 1)) ++seen;
  EXPECT_EQ(seen, 7u) << page;
}

TEST(RipperRipPictureTest, TheStripIsToScaleAndTheSmallestTroubleShows) {
  const std::string strip = DiscStrip(RipPictureText(LongRip(), LongDisc(), {}, kHeader));
  const auto tracks = Rects(strip, "track");
  ASSERT_EQ(tracks.size(), 2u);
  const Shape one = tracks.at(0);
  const Shape two = tracks.at(200000);
  EXPECT_NEAR(one.width / two.width, 2.0, 0.01);
  EXPECT_NEAR(two.x, one.x + one.width, 0.01);
  // The scale is taken from the drawn track 1, so the checks below hold for whatever width and
  // left margin the strip has.
  const double perFrame = one.width / 200000;
  const auto pregaps = Rects(strip, "pregap");
  ASSERT_EQ(pregaps.size(), 1u);
  EXPECT_NEAR(pregaps.at(192500).x, one.x + 192500 * perFrame, 0.01);
  EXPECT_NEAR(pregaps.at(192500).width, 7500 * perFrame, 0.01);

  // One frame of 300000 is a thousandth of a unit wide; it is drawn as a line.
  const auto unresolved = Rects(strip, "unresolved");
  ASSERT_EQ(unresolved.size(), 1u);
  // Widening the line must not move it: its left edge stays at the true frame, and only the width
  // departs from the scale.
  EXPECT_NEAR(unresolved.at(250010).x, one.x + 250010 * perFrame, 0.01);
  EXPECT_GE(unresolved.at(250010).width, 1.5);
  EXPECT_EQ(Rects(strip, "reread").size(), 1u);
  // File 1 had no test pass, and its two corrected slips do not count against it. File 2 is
  // incomplete through its one unresolved frame, although it was tested.
  EXPECT_EQ(Rects(strip, "file v-onepass").size(), 1u);
  EXPECT_EQ(Rects(strip, "file v-incomplete").size(), 1u);

  // Each mark where the tracker saw it: the slips of track 1, the block track 2 gave up.
  const std::regex mark("<g class=\"mark m-([a-z-]+)\" data-frame=\"(\\d+)\">");
  // A list rather than a map, so the comparison also covers the order of the marks in the page and
  // catches a mark drawn twice.
  std::vector<std::pair<std::string, int>> marks;
  for (std::sregex_iterator it(strip.begin(), strip.end(), mark), end; it != end; ++it) {
    marks.emplace_back((*it)[1], std::stoi((*it)[2]));
  }
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, int>>{
                       {"jitter-corrected", 1000}, {"jitter-corrected", 150000}, {"given-up", 250000}}));
}

TEST(RipperRipPictureTest, EachVerdictHasItsLookAndItsWords) {
  using Kind = AccurateRipVerdict::Kind;
  // The rows also fix which fact wins when several hold. A file the database contradicts is
  // "notaccurate" even though it was tested, and one with an unresolved frame is "incomplete" even
  // though its verdict is Accurate.
  struct Case {
    const char* look;
    const char* words;
    Kind verdict;
    bool tested;
    bool reread;
    bool delivered;
  } const cases[] = {
      {"accurate", "accurate", Kind::Accurate, false, false, true},
      {"agree", "test and copy agree", Kind::NotInDatabase, true, false, true},
      {"mended", "settled by re-reads", Kind::NotVerified, true, true, true},
      {"onepass", "one pass", Kind::NotVerified, false, false, true},
      {"notaccurate", "not accurate", Kind::NotAccurate, true, false, true},
      {"incomplete", "incomplete", Kind::Accurate, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    RipSummary summary;
    FileResult file = testing::RippedFile(1, 100);
    file.planned.start = 0;
    file.planned.end = 100;
    file.planned.wholeTrack = true;
    file.accurateRip.kind = c.verdict;
    file.secure.tested = c.tested;
    file.secure.settled = c.reread;
    if (c.reread) file.secure.reread = {{10, 20}};
    if (!c.delivered) file.secure.unresolved = {{10, 11}};
    summary.files = {file};
    DiscLayout disc;
    disc.tracks = {{.number = 1, .start = 0, .length = 100}};
    disc.leadOut = 100;
    const std::string page = RipPictureText(summary, disc, {}, kHeader);
    EXPECT_NE(page.find(std::string("<section class=\"track v-") + c.look + "\""), std::string::npos);
    EXPECT_NE(page.find(std::string("<span class=\"badge v-") + c.look + "\">"), std::string::npos);
    // The words are looked for from the first badge on, so the same words earlier in the page do
    // not count.
    const std::size_t badge = page.find("<span class=\"badge");
    EXPECT_NE(page.find(c.words, badge), std::string::npos);
  }
}

TEST(RipperRipPictureTest, ThePictureTakesTheLogsNameWithItsOwnExtension) {
  // Only the last extension is replaced, so brackets and spaces in the name survive, and a name
  // without an extension gets one added: "/m/log" becomes "/m/log.html".
  const struct {
    const char* log;
    const char* picture;
  } cases[] = {
      {"/m/rip.log", "/m/rip.html"},
      {"/m/Songs (1999).log", "/m/Songs (1999).html"},
      {"/m/log", "/m/log.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(PicturePathBeside(c.log), std::filesystem::path(c.picture)) << c.log;
}

}  // namespace
}  // namespace pelorin::ripper
