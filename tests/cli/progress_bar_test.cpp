#include "cli/progress_bar.h"

#include <gtest/gtest.h>

namespace pelorin::cli {
namespace {

ProgressState At(int fileIndex, std::int32_t done, int jitter = 0, int retries = 0) {
  return {.track = fileIndex + 2, .fileIndex = fileIndex, .fileCount = 3, .done = done, .total = 400,
          .speed = 7.25, .jitter = jitter, .retries = retries, .elapsed = 62, .remaining = 3725};
}

TEST(CliProgressBarTest, ATerminalGetsOneLineRedrawnInPlace) {
  ProgressBar bar(true);
  EXPECT_EQ(bar.Update(At(1, 100, 2, 1), 120),
            "\r\x1b[K" "track 03 (1/3) [######..................]  25%  7.2x  jitter 2  retries 1  1:02 elapsed"
            "  ~1:02:05 left");
  // Nothing changed, nothing drawn.
  EXPECT_EQ(bar.Update(At(1, 100, 2, 1), 120), "");
  EXPECT_EQ(bar.Finish(), "\n");
  EXPECT_EQ(bar.Finish(), "");
}

// However narrow the terminal, the line stays below its width, so the terminal never wraps it
// into a second line; what is left out goes in a fixed order: the bar, then the counts, the
// speed, the elapsed time, the estimate.
TEST(CliProgressBarTest, TheLineFitsTheTerminalAndShedsWhatMattersLeast) {
  struct Case {
    int columns;
    const char* line;
  } const cases[] = {
      {120, "track 03 (1/3) [######..................]  25%  7.2x  jitter 2  retries 1  1:02 elapsed  ~1:02:05 left"},
      {88, "track 03 (1/3) [##.......]  25%  7.2x  jitter 2  retries 1  1:02 elapsed  ~1:02:05 left"},
      {80, "track 03 (1/3)  25%  7.2x  jitter 2  retries 1  1:02 elapsed  ~1:02:05 left"},
      {70, "track 03 (1/3)  25%  7.2x  jitter 2  1:02 elapsed  ~1:02:05 left"},
      {50, "track 03 (1/3)  25%  1:02 elapsed  ~1:02:05 left"},
      {40, "track 03 (1/3)  25%  ~1:02:05 left"},
      {20, "track 03 (1/3)  25%"},
      {12, "track 03 (1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string line = ProgressBar::Line(At(1, 100, 2, 1), c.columns);
    EXPECT_EQ(line, c.line);
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
  }
}

TEST(CliProgressBarTest, ElsewhereAPlainLineAtEachQuarterOfAFile) {
  ProgressBar plain(false);
  std::string written;
  for (int file = 1; file <= 2; ++file) {
    for (std::int32_t done = 0; done <= 400; done += 20) written += plain.Update(At(file, done), 20);
  }
  const char* tail = "  7.2x  jitter 0  retries 0  1:02 elapsed  ~1:02:05 left\n";
  std::string expected;
  for (const char* file : {"track 03 (1/3)", "track 04 (2/3)"}) {
    for (const char* share : {"   0%", "  25%", "  50%", "  75%", " 100%"}) expected += std::string(file) + share + tail;
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(plain.Finish(), "");
}

TEST(CliProgressBarTest, PercentStaysWithinTheFileAndNoEstimateIsShownBeforeThereIsOne) {
  ProgressState beyond = At(1, 900);
  EXPECT_NE(ProgressBar::Line(beyond, std::nullopt).find(" 100%"), std::string::npos);
  ProgressState empty = At(1, 0);
  empty.total = 0;
  empty.remaining.reset();
  const std::string line = ProgressBar::Line(empty, std::nullopt);
  EXPECT_NE(line.find(" 100%"), std::string::npos);
  EXPECT_EQ(line.find("left"), std::string::npos);
}

TEST(CliProgressBarTest, DurationsReadAsAClockDoes) {
  EXPECT_EQ(Duration(0), "0:00");
  EXPECT_EQ(Duration(59.9), "0:59");
  EXPECT_EQ(Duration(725), "12:05");
  EXPECT_EQ(Duration(3727), "1:02:07");
  EXPECT_EQ(Duration(-3), "0:00");
}

}  // namespace
}  // namespace pelorin::cli
