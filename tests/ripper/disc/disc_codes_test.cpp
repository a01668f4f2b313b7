// The Q sub-channel and CD-Text decoders and the pregap search, held against what the virtual
// drive's disc carries: its Q frames, damaged ones among them, and its CD-Text packs, read as
// the tags that name the files.
#include <gtest/gtest.h>

#include "control/control_rig.h"
#include "emulator/disc/cd_text_packs.h"
#include "emulator/disc/disc_image.h"
#include "emulator/handlers/q_frames.h"
#include "ripper/disc/cd_text_decoder.h"
#include "ripper/disc/disc_pregaps.h"
#include "ripper/disc/disc_texts.h"
#include "ripper/disc/pregap_search.h"
#include "ripper/disc/q_subchannel_decoder.h"
#include "ripper/disc/q_trail.h"

namespace pelorin::ripper {
namespace {

std::shared_ptr<const emulator::DiscImage> SharedDisc() {
  static std::string error;
  static const auto disc = emulator::DiscImage::Synthetic(
      {.tracks = {{.frames = 900, .preEmphasis = true, .pregapFrames = 150, .isrc = "GBAYE6700149",
                   .text = {.title = "Overture", .performer = "The Quiet Ensemble"}},
                  {.frames = 700, .copyPermitted = true, .pregapFrames = 75, .text = {.title = "Caf\xc3\xa9"}},
                  {.frames = 500, .text = {.title = "Coda", .songwriter = "Someone"}}},
       .seed = 4,
       .metadata = {.catalog = "4006381333931", .text = {.title = "Songs", .performer = "The Quiet Ensemble"}}},
      &error);
  EXPECT_NE(disc, nullptr) << error;
  return disc;
}

const emulator::DiscImage& Disc() { return *SharedDisc(); }

// Every frame of the disc reads as the disc was made: its track and index, the time on the
// disc, and the catalogue number and ISRC where they are carried; a damaged frame reads as
// nothing at all.
TEST(RipperDiscCodesTest, EveryQFrameOfTheDiscDecodesToWhereItLies) {
  const auto& disc = Disc();
  const std::vector<emulator::BadQCrcFault> damage{{.firstFrame = 300, .endFrame = 400, .every = 7}};
  int catalogs = 0;
  int isrcs = 0;
  for (const auto& track : disc.Tracks()) {
    for (std::int32_t lba = track.pregapStart; lba < track.end; ++lba) {
      const auto bytes = emulator::QFrameAt(disc, damage, lba);
      const auto q = DecodeQ(bytes);
      if (lba >= 300 && lba < 400 && (lba - 300) % 7 == 0) {
        EXPECT_FALSE(q) << lba;
        continue;
      }
      ASSERT_TRUE(q) << lba;
      EXPECT_EQ(q->control, track.Control()) << lba;
      if (q->adr == 2) {
        EXPECT_EQ(q->catalog, "4006381333931");
        ++catalogs;
      } else if (q->adr == 3) {
        EXPECT_EQ(q->isrc, track.isrc);
        EXPECT_GE(lba, track.start);
        ++isrcs;
      } else {
        ASSERT_EQ(q->adr, 1);
        EXPECT_EQ(q->track, track.number);
        EXPECT_EQ(q->index, track.IndexAt(lba));
        EXPECT_EQ(q->absolute, lba + 150);
        EXPECT_EQ(q->relative, lba < track.start ? track.start - lba : lba - track.start);
      }
    }
  }
  EXPECT_GT(catalogs, 0);
  EXPECT_GT(isrcs, 0);
}

TEST(RipperDiscCodesTest, TheQDecoderRefusesWhatIsNotAQFrame) {
  auto bytes = emulator::QFrameAt(Disc(), {}, 500);
  ASSERT_TRUE(DecodeQ(bytes));
  EXPECT_FALSE(DecodeQ(std::span(bytes).first(11)));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto damaged = bytes;
    damaged[i] ^= 0x10;
    EXPECT_FALSE(DecodeQ(damaged)) << "byte " << i;
  }
}

// A pregap is found by bisection in a score of reads, whatever frames around it are damaged;
// track 1's frames before its start are its pregap, the hidden track's place.
TEST(RipperDiscCodesTest, ThePregapSearchFindsEachIndexZeroInFewReads) {
  const auto& disc = Disc();
  struct Case {
    std::vector<emulator::BadQCrcFault> damage;
  } const cases[] = {
      {{}},
      // Every third frame, but none where a pregap begins or just before.
      {{{.firstFrame = 1, .endFrame = 2500, .every = 3}}},
      // A scratch just inside the pregap.
      {{{.firstFrame = 1051, .endFrame = 1064, .every = 1}}},
  };
  for (const auto& c : cases) {
    const QReader read = [&](std::int32_t lba) { return DecodeQ(emulator::QFrameAt(disc, c.damage, lba)); };
    std::int32_t previous = -1;
    for (const auto& track : disc.Tracks()) {
      SCOPED_TRACE(track.number);
      const PregapSearch search = previous < 0 ? FindHiddenTrack(read, track.number, track.start)
                                               : FindPregap(read, track.number, previous, track.start);
      ASSERT_FALSE(search.gaveUp);
      if (track.pregapStart < track.start) {
        EXPECT_EQ(search.pregapStart, track.pregapStart);
      } else {
        EXPECT_FALSE(search.pregapStart);
      }
      EXPECT_LT(search.reads, 60);
      previous = track.start;
    }
  }
  // A scratch over the pregap's first frame, or the one before it, hides where it is; nothing but damage hides
  // everything. The search says it cannot tell rather than guess.
  const std::vector<emulator::BadQCrcFault> across{{.firstFrame = 1044, .endFrame = 1057, .every = 1}};
  const QReader scratched = [&](std::int32_t lba) { return DecodeQ(emulator::QFrameAt(disc, across, lba)); };
  EXPECT_TRUE(FindPregap(scratched, 2, 150, 1125).gaveUp);
  const QReader broken = [](std::int32_t) { return std::optional<QFrame>(); };
  EXPECT_TRUE(FindPregap(broken, 2, 150, 1200).gaveUp);
}

// A hidden track, two pregaps, INDEX 02 and 03 in track 2, ISRCs on tracks 1 and 2 and a
// catalogue number.
const emulator::DiscImage& IndexedDisc() {
  static const auto disc = emulator::DiscImage::Synthetic(
      {.tracks = {{.frames = 900, .pregapFrames = 150, .isrc = "GBAYE6700149"},
                  {.frames = 1200, .pregapFrames = 75, .isrc = "USRC17607839", .laterIndexFrames = {300, 700}},
                  {.frames = 600, .pregapFrames = 40}},
       .seed = 5,
       .metadata = {.catalog = "4006381333931"}});
  return *disc;
}

// The table of contents the drive reports: each track from its INDEX 01 to the next one's.
DiscLayout LayoutOf(const emulator::DiscImage& disc) {
  DiscLayout layout;
  const auto& tracks = disc.Tracks();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::int32_t end = i + 1 < tracks.size() ? tracks[i + 1].start : tracks[i].end;
    layout.tracks.push_back({.number = tracks[i].number, .start = tracks[i].start, .length = end - tracks[i].start});
  }
  layout.leadOut = disc.LeadOut();
  return layout;
}

std::vector<emulator::BadQCrcFault> EveryHundred(std::initializer_list<std::pair<std::int32_t, std::int32_t>> spans) {
  std::vector<emulator::BadQCrcFault> damage;
  for (const auto& [first, end] : spans) damage.push_back({.firstFrame = first, .endFrame = end, .every = 100});
  return damage;
}

// With the Q of every frame the rip read, each change is where its first frame shows it and
// each code where its frames carry it, with no read of the drive; where damage covers a change
// or every frame of a code, that is said, and the rest still stands. A drive that gives no Q
// with its audio, or none that holds, is searched instead, to the same answers.
TEST(RipperDiscCodesTest, WhatTheRipReadDecidesThePregapsIndexesAndCodes) {
  const auto& disc = IndexedDisc();
  const DiscLayout layout = LayoutOf(disc);
  enum class Trail { WholeDisc, FromTrack1, Empty, Garbage };
  struct Case {
    const char* name;
    Trail trail;
    std::vector<emulator::BadQCrcFault> damage;
    int reads;  // -1: some
    std::map<int, std::int32_t> starts;
    std::map<int, std::map<int, std::int32_t>> indexes;
    std::map<int, std::string> isrcs;
    std::vector<std::string> unseen;
  };
  const std::map<int, std::int32_t> starts{{1, 0}, {2, 1050}, {3, 2325}};
  const std::map<int, std::map<int, std::int32_t>> indexes{{2, {{2, 1425}, {3, 1825}}}};
  const std::map<int, std::string> isrcs{{1, "GBAYE6700149"}, {2, "USRC17607839"}};
  const Case cases[] = {
      {"every frame seen", Trail::WholeDisc, {}, 0, starts, indexes, isrcs, {}},
      {"damage away from every change",
       Trail::WholeDisc,
       {{.firstFrame = 200, .endFrame = 1000, .every = 4}, {.firstFrame = 1430, .endFrame = 1820, .every = 3}},
       0, starts, indexes, isrcs, {}},
      {"damage over the start of track 2's pregap and of its INDEX 02",
       Trail::WholeDisc,
       {{.firstFrame = 1048, .endFrame = 1052}, {.firstFrame = 1424, .endFrame = 1427}},
       0, {{1, 0}, {3, 2325}}, {{2, {{3, 1825}}}}, isrcs,
       {"track 02: its pregap begins in frames 1048 to 1052, where the Q sub-channel failed its check",
        "track 02: its INDEX 02 begins in frames 1424 to 1427, where the Q sub-channel failed its check"}},
      // 199 frames at most between two damaged ones: short of what shows that a code is absent.
      {"every ISRC frame of track 2 damaged",
       Trail::WholeDisc,
       EveryHundred({{1225, 1425}, {1525, 1825}, {1925, 2325}}),
       0, starts, indexes, {{1, "GBAYE6700149"}},
       {"track 02: its ISRC, if it has one; the Q sub-channel of 9 of its frames failed its check"}},
      {"the frames before track 1 not read", Trail::FromTrack1, {}, 1, starts, indexes, isrcs, {}},
      {"no Q with the audio", Trail::Empty, {}, -1, starts, indexes, isrcs, {}},
      {"Q with the audio that never holds", Trail::Garbage, {}, -1, starts, indexes, isrcs, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTrail trail(layout.leadOut);
    for (std::int32_t lba = c.trail == Trail::FromTrack1 ? 150 : 0; c.trail != Trail::Empty && lba < layout.leadOut;
         ++lba) {
      auto q = emulator::QFrameAt(disc, c.damage, lba);
      if (c.trail == Trail::Garbage) q = {};
      trail.FrameQ(lba, q);
    }
    int sent = 0;
    const QReader drive = [&](std::int32_t lba) {
      ++sent;
      return DecodeQ(emulator::QFrameAt(disc, c.damage, lba));
    };
    const DiscPregaps found = FindDiscPregaps(drive, layout, &trail);
    EXPECT_EQ(found.starts, c.starts);
    EXPECT_EQ(found.indexes, c.indexes);
    EXPECT_EQ(found.isrcs, c.isrcs);
    EXPECT_EQ(found.catalog, "4006381333931");
    EXPECT_EQ(found.unseen, c.unseen);
    EXPECT_EQ(found.reads, sent);
    if (c.reads >= 0) {
      EXPECT_EQ(sent, c.reads);
    } else {
      EXPECT_GT(sent, 0);
    }
    EXPECT_EQ(found.withAudio, c.trail == Trail::WholeDisc || c.trail == Trail::FromTrack1);
  }
}

// Without Q from the audio, a track's later indexes are found from its last frame's index and
// halved down to, or, where the drive reads runs, descended to and their last stretch read as one
// run; a track without any costs the one read; damage over where an index begins hides that one
// index, and neither way guesses it.
TEST(RipperDiscCodesTest, TheIndexSearchFindsEachLaterIndex) {
  const auto& disc = IndexedDisc();
  for (const bool runs : {false, true}) {
    SCOPED_TRACE(runs ? "descended to, in runs" : "halved down to");
    std::vector<emulator::BadQCrcFault> damage;
    const QReader read = [&](std::int32_t lba) { return DecodeQ(emulator::QFrameAt(disc, damage, lba)); };
    std::vector<std::pair<std::int32_t, std::int32_t>> prefetched;
    const QPrefetch prefetch =
        runs ? QPrefetch([&](std::int32_t first, std::int32_t end) { prefetched.emplace_back(first, end); }) : QPrefetch();
    const IndexSearch two = FindLaterIndexes(read, 2, 1125, 2324, prefetch);
    EXPECT_EQ(two.starts, (std::map<int, std::int32_t>{{2, 1425}, {3, 1825}}));
    EXPECT_TRUE(two.undecided.empty());
    EXPECT_EQ(prefetched.empty(), !runs);
    for (const auto& [first, end] : prefetched) EXPECT_LE(end - first, 128);
    if (!runs) {
      EXPECT_LT(two.reads, 40);
    }
    const IndexSearch one = FindLaterIndexes(read, 1, 150, 1049, prefetch);
    EXPECT_TRUE(one.starts.empty());
    EXPECT_EQ(one.reads, 1);

    damage = {{.firstFrame = 1422, .endFrame = 1428}};
    const IndexSearch worn = FindLaterIndexes(read, 2, 1125, 2324, prefetch);
    EXPECT_EQ(worn.starts, (std::map<int, std::int32_t>{{3, 1825}}));
    EXPECT_EQ(worn.undecided, std::vector<int>{2});
  }
}

TEST(RipperDiscCodesTest, CdTextGivesTheDiscsAndEachTracksTexts) {
  const auto& disc = Disc();
  // READ TOC format 5: the length of what follows its own two bytes, two reserved, the packs.
  const auto only = emulator::CdTextPacks(disc.Metadata().text, disc.Tracks());
  std::vector<std::uint8_t> packs{static_cast<std::uint8_t>((only.size() + 2) >> 8),
                                  static_cast<std::uint8_t>(only.size() + 2), 0, 0};
  packs.insert(packs.end(), only.begin(), only.end());
  const CdText text = DecodeCdText(packs);
  ASSERT_NE(text.Of(0), nullptr);
  EXPECT_EQ(text.Of(0)->title, "Songs");
  EXPECT_EQ(text.Of(0)->performer, "The Quiet Ensemble");
  EXPECT_EQ(text.Of(1)->title, "Overture");
  // CD-Text is Latin-1: the layout's UTF-8 é is one byte there.
  EXPECT_EQ(text.Of(2)->title, "Caf\xe9");
  EXPECT_EQ(text.Of(3)->songwriter, "Someone");
  EXPECT_EQ(text.Of(2)->performer, "");
  // A pack whose CRC fails loses its own text and no other.
  auto damaged = packs;
  damaged[4 + 4] ^= 0x01;
  const CdText partial = DecodeCdText(damaged);
  EXPECT_EQ(partial.Of(3)->title, "Coda");
  EXPECT_EQ(DecodeCdText(std::span(packs).first(3)).entries.size(), 0u);
}

// What the tags say, one line for the disc and one for each track.
std::string Described(const DiscTags& tags) {
  std::string text = tags.album + " / " + tags.albumArtist + " / " + tags.source + " / " +
                     std::to_string(tags.trackTotal) + "\n";
  for (const auto& [number, track] : tags.tracks) {
    text += std::to_string(number) + " " + track.title + " / " + track.artist + "\n";
  }
  return text;
}

TEST(RipperDiscCodesTest, TheDrivesCdTextNamesTheAlbumAndEachTrackInUtf8) {
  struct Case {
    const char* name;
    std::shared_ptr<const emulator::DiscImage> disc;
    std::string tags;
  } const cases[] = {
      // Track 3's songwriter is no name for a file.
      {"a disc with CD-Text", SharedDisc(),
       "Songs / The Quiet Ensemble / CD-Text / 3\n"
       "1 Overture / The Quiet Ensemble\n"
       "2 Caf\xc3\xa9 / \n"
       "3 Coda / \n"},
      {"a disc without", testing::ThreeTrackDisc(), " /  /  / 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ControlRig rig{{{'D', std::make_shared<emulator::VirtualDrive>(c.disc)}}};
    ASSERT_TRUE(rig.Control().OpenDrive(0));
    const auto layout = ReadDiscLayout(rig.Control());
    ASSERT_TRUE(layout);
    EXPECT_EQ(Described(ReadDiscTexts(*rig.Control().OpenedDrive(), *layout)), c.tags);
  }
}

}  // namespace
}  // namespace pelorin::ripper
