// The frames a file is read from through a drive's offset, and what is dropped and made silent.
// The figures follow from the drive's rule alone: a read of frame s delivers the stream from
// byte s x 2352 - 4N.
#include "ripper/offset/read_window.h"

#include <gtest/gtest.h>

namespace pelorin::ripper {
namespace {

constexpr std::int32_t kLeadOut = 10000;
constexpr std::uint32_t kFrame = 2352;
constexpr FrameRange kDisc{0, kLeadOut};

struct WindowCase {
  const char* what;
  FrameRange file;
  std::int32_t offset;
  bool overreads;
  ReadWindow expected;
};

// A middle file [100, 200), the first track [0, 200) and the last [9800, 10000) of a disc of
// 10000 frames, and files of one frame at its edges.
const WindowCase kCases[] = {
    {"no offset", {100, 200}, 0, false, {{100, 200}, 0, 0, 100 * kFrame, 0}},
    {"+6 inside", {100, 200}, 6, false, {{100, 201}, 24, 0, 100 * kFrame, 0}},
    {"+6 first, no overread", {0, 200}, 6, false, {{1, 201}, 0, 2328, 200 * kFrame - 2328, 0}},
    {"+6 first, overread", {0, 200}, 6, true, {{0, 201}, 24, 0, 200 * kFrame, 0}},
    {"+6 last", {9800, 10000}, 6, false, {{9800, 10000}, 24, 0, 200 * kFrame - 24, 24}},
    {"+6 last, overread", {9800, 10000}, 6, true, {{9800, 10000}, 24, 0, 200 * kFrame - 24, 24}},
    {"+667 inside", {100, 200}, 667, false, {{101, 202}, 316, 0, 100 * kFrame, 0}},
    {"+667 first, no overread", {0, 200}, 667, false, {{2, 202}, 0, 2036, 200 * kFrame - 2036, 0}},
    {"+667 first, overread", {0, 200}, 667, true, {{1, 202}, 316, 0, 200 * kFrame, 0}},
    {"+667 last", {9800, 10000}, 667, false, {{9801, 10000}, 316, 0, 200 * kFrame - 2668, 2668}},
    {"-1164 inside", {100, 200}, -1164, false, {{98, 199}, 48, 0, 100 * kFrame, 0}},
    {"-1164 first", {0, 200}, -1164, false, {{0, 199}, 0, 4656, 200 * kFrame - 4656, 0}},
    {"-1164 first, overread", {0, 200}, -1164, true, {{0, 199}, 0, 4656, 200 * kFrame - 4656, 0}},
    // Reads that end in the last two frames fail: the last one asked for ends at 9998.
    {"-1164 last, no overread", {9800, 10000}, -1164, false, {{9798, 9998}, 48, 0, 200 * kFrame - 48, 48}},
    {"-1164 last, overread", {9800, 10000}, -1164, true, {{9798, 9999}, 48, 0, 200 * kFrame, 0}},
    // Ten frames exactly: a read of frame 10 delivers the disc from its first byte.
    {"+5880 first, no overread", {0, 200}, 5880, false, {{10, 210}, 0, 0, 200 * kFrame, 0}},
    {"+5880 last", {9800, 10000}, 5880, false, {{9810, 10000}, 0, 0, 190 * kFrame, 10 * kFrame}},
    {"-5880 first", {0, 200}, -5880, false, {{0, 190}, 0, 10 * kFrame, 190 * kFrame, 0}},
    {"-5880 last, no overread", {9800, 10000}, -5880, false, {{9790, 9990}, 0, 0, 200 * kFrame, 0}},
    // Nothing of the file within reach: one frame is read to open it with, and dropped.
    {"-1164 frame 0", {0, 1}, -1164, false, {{0, 1}, kFrame, kFrame, 0, 0}},
    {"+1164 last frame, no overread", {9999, 10000}, 1164, false, {{9999, 10000}, kFrame, kFrame, 0, 0}},
    {"+1164 one frame inside", {5, 6}, 1164, false, {{6, 8}, 2304, 0, kFrame, 0}},
    {"+1164 frame 0, no overread", {0, 1}, 1164, false, {{2, 3}, 0, 48, kFrame - 48, 0}},
};

TEST(RipperReadOffsetTest, EachFileIsReadFromTheFramesThatDeliverItAndSilentWhereNoReadReaches) {
  for (const WindowCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto window = WindowForOffset(c.file, c.offset, {kDisc, c.overreads});
    ASSERT_TRUE(window.Ok()) << window.Error();
    EXPECT_EQ(window->read, c.expected.read);
    EXPECT_EQ(window->dropBytes, c.expected.dropBytes);
    EXPECT_EQ(window->zerosBefore, c.expected.zerosBefore);
    EXPECT_EQ(window->keepBytes, c.expected.keepBytes);
    EXPECT_EQ(window->zerosAfter, c.expected.zerosAfter);
    // Whatever happens at the edges, the file holds exactly its frames, and what is kept is
    // within what the read delivers.
    EXPECT_EQ(window->FileBytes(), std::uint64_t{kFrame} * static_cast<std::uint32_t>(c.file.end - c.file.start));
    EXPECT_LE(std::uint64_t{window->dropBytes} + window->keepBytes,
              std::uint64_t{kFrame} * static_cast<std::uint32_t>(window->read.end - window->read.start));
    EXPECT_GE(window->read.start, 0);
    EXPECT_LE(window->read.end, kLeadOut);
  }
}

TEST(RipperReadOffsetTest, WhatCannotBeCorrectedIsRefusedWithItsReason) {
  const struct {
    FrameRange file;
    std::int32_t offset;
    FrameRange edges;
    const char* reason;
  } cases[] = {
      {{100, 200}, 5881, kDisc, "a read offset of 5881 samples is beyond the 5880 either way that drives have"},
      {{100, 200}, -5881, kDisc, "a read offset of -5881 samples is beyond the 5880 either way that drives have"},
      {{100, 100}, 6, kDisc, "no frames to read"},
      {{9900, 10100}, 6, kDisc, "frames 9900 to 10100 go beyond the disc's audio, frames 0 to 10000"},
      {{0, 3}, 5880, {0, 3}, "at a read offset of 5880 samples the drive can read no frame of so short a disc"},
  };
  for (const auto& c : cases) {
    const auto window = WindowForOffset(c.file, c.offset, {c.edges, false});
    ASSERT_FALSE(window.Ok());
    EXPECT_EQ(window.Error(), c.reason);
  }
  // Without an offset nothing is asked of the edges, and a range goes where it is told.
  EXPECT_TRUE(WindowForOffset({9900, 10100}, 0, {kDisc, false}).Ok());
}

TEST(RipperReadOffsetTest, OnlyFilesAtTheEdgeTheOffsetLeansOnCareWhetherTheDriveOverreads) {
  EXPECT_TRUE(OverreadMatters({0, 200}, 667, kDisc));
  EXPECT_FALSE(OverreadMatters({9800, 10000}, 667, kDisc));
  EXPECT_FALSE(OverreadMatters({0, 200}, -1164, kDisc));
  EXPECT_TRUE(OverreadMatters({9800, 10000}, -1164, kDisc));
  EXPECT_FALSE(OverreadMatters({100, 200}, 5880, kDisc));
  EXPECT_FALSE(OverreadMatters({0, 200}, 0, kDisc));
  EXPECT_EQ(OverreadProbeFrame(667, kDisc), 0);
  EXPECT_EQ(OverreadProbeFrame(-1164, kDisc), kLeadOut - 1);
}

TEST(RipperReadOffsetTest, TheAudioEdgesStopAtDataTracks) {
  const auto layout = [](std::vector<TrackEntry> tracks, std::int32_t leadOut) {
    DiscLayout disc;
    disc.tracks = std::move(tracks);
    disc.leadOut = leadOut;
    return disc;
  };
  // A hidden first track's pregap is audio, read from frame 0.
  EXPECT_EQ(AudioFramesOf(layout({{.number = 1, .start = 150, .length = 850}, {.number = 2, .start = 1000, .length = 500}}, 1500)),
            (FrameRange{0, 1500}));
  // An enhanced disc: the audio ends where the table ends the last audio track.
  EXPECT_EQ(AudioFramesOf(layout({{.number = 1, .start = 0, .length = 1000},
                                  {.number = 2, .start = 12400, .length = 600, .audio = false}},
                                 13000)),
            (FrameRange{0, 1000}));
  // Data first: the audio starts with its first audio track.
  EXPECT_EQ(AudioFramesOf(layout({{.number = 1, .start = 0, .length = 900, .audio = false},
                                  {.number = 2, .start = 900, .length = 600}},
                                 1500)),
            (FrameRange{900, 1500}));
}

}  // namespace
}  // namespace pelorin::ripper
