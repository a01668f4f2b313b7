#include "cli/progress_bar.h"

#include <gtest/gtest.h>

namespace pelorin::cli {
namespace {

ProgressState At(int fileIndex, std::int32_t done, int jitter = 0, int retries = 0) {
  return {.track = fileIndex + 2, .fileIndex = fileIndex, .fileCount = 3, .done = done, .total = 400,
          .speed = 7.25, .jitter = jitter, .retries = retries};
}

TEST(CliProgressBarTest, ATerminalGetsOneLineRedrawnInPlace) {
  ProgressBar bar(true);
  EXPECT_EQ(bar.Update(At(1, 100, 2, 1)),
            "\r\x1b[K" "track 03 (1/3) [######..................]  25%  7.2x  jitter 2  retries 1");
  // Nothing changed, nothing drawn.
  EXPECT_EQ(bar.Update(At(1, 100, 2, 1)), "");
  EXPECT_EQ(bar.Update(At(1, 400)), "\r\x1b[K" "track 03 (1/3) [########################] 100%  7.2x  jitter 0  retries 0");
  EXPECT_EQ(bar.Finish(), "\n");
  EXPECT_EQ(bar.Finish(), "");
}

TEST(CliProgressBarTest, ElsewhereAPlainLineAtEachQuarterOfAFile) {
  ProgressBar plain(false);
  std::string written;
  for (int file = 1; file <= 2; ++file) {
    for (std::int32_t done = 0; done <= 400; done += 20) written += plain.Update(At(file, done));
  }
  EXPECT_EQ(written,
            "track 03 (1/3)   0%  7.2x  jitter 0  retries 0\n"
            "track 03 (1/3)  25%  7.2x  jitter 0  retries 0\n"
            "track 03 (1/3)  50%  7.2x  jitter 0  retries 0\n"
            "track 03 (1/3)  75%  7.2x  jitter 0  retries 0\n"
            "track 03 (1/3) 100%  7.2x  jitter 0  retries 0\n"
            "track 04 (2/3)   0%  7.2x  jitter 0  retries 0\n"
            "track 04 (2/3)  25%  7.2x  jitter 0  retries 0\n"
            "track 04 (2/3)  50%  7.2x  jitter 0  retries 0\n"
            "track 04 (2/3)  75%  7.2x  jitter 0  retries 0\n"
            "track 04 (2/3) 100%  7.2x  jitter 0  retries 0\n");
  EXPECT_EQ(plain.Finish(), "");
}

TEST(CliProgressBarTest, PercentStaysWithinTheFile) {
  ProgressState beyond = At(1, 900);
  EXPECT_NE(ProgressBar::Line(beyond, false).find(" 100%"), std::string::npos);
  ProgressState empty = At(1, 0);
  empty.total = 0;
  EXPECT_NE(ProgressBar::Line(empty, false).find(" 100%"), std::string::npos);
}

}  // namespace
}  // namespace pelorin::cli
