// The Q sub-channel and CD-Text decoders and the pregap search, held against what the virtual
// drive's disc carries: its Q frames, damaged ones among them, and its CD-Text packs, read as
// the tags that name the files.
#include <gtest/gtest.h>

#include "control/control_rig.h"
#include "emulator/disc/cd_text_packs.h"
#include "emulator/disc/disc_image.h"
#include "emulator/handlers/q_frames.h"
#include "ripper/disc/cd_text_decoder.h"
#include "ripper/disc/disc_texts.h"
#include "ripper/disc/pregap_search.h"
#include "ripper/disc/q_subchannel_decoder.h"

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
