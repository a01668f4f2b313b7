#include "transport/log_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pelorin {
namespace {

namespace fs = std::filesystem;

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ("pelorin_log_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }

  // The file's bytes as stored; the log is a text stream, so on Windows every line ends in CR LF.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::string Lines(const std::string& text) {
#ifdef _WIN32
    std::string stored;
    for (const char c : text) {
      if (c == '\n') {
        stored += '\r';
      }
      stored += c;
    }
    return stored;
#else
    return text;
#endif
  }

  fs::path folder_;
};

TEST_F(LogWriterTest, SenseDumpHoldsNineValuesPerLine) {
  LogWriter log;
  ASSERT_TRUE(log.Open(PathOf("sense.log")));
  const std::uint8_t sense[] = {0x70, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x0A,
                                0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00};
  log.WriteBytes("Sense Data: ", sense);
  log.Close();
  EXPECT_EQ(Contents(PathOf("sense.log")), Lines("Sense Data: \n"
                                                 " 0x70 0x0 0x5 0x0 0x0 0x0 0x0 0xa 0x0\n"
                                                 " 0x0 0x0 0x0 0x24 0x0 0x0 0x0\n"));
}

TEST_F(LogWriterTest, DumpLineBreaksByCount) {
  const std::vector<std::uint8_t> bytes = {0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x80};
  struct Case {
    std::size_t count;
    const char* expected;
  };
  for (const Case& c : {
           Case{0, "T\n\n"},
           Case{1, "T\n 0xff\n"},
           Case{9, "T\n 0xff 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n\n"},
           Case{10, "T\n 0xff 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n 0x9\n"},
           Case{18, "T\n 0xff 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n 0x9 0xa 0xb 0xc 0xd 0xe 0xf 0x10 0x80\n\n"},
       }) {
    LogWriter log;
    ASSERT_TRUE(log.Open(PathOf("dump.log")));
    log.WriteBytes("T", std::span(bytes).first(c.count));
    log.Close();
    EXPECT_EQ(Contents(PathOf("dump.log")), Lines(c.expected)) << "count " << c.count;
  }
}

TEST_F(LogWriterTest, UnsignedFollowsTheLabelAfterTwoBlanks) {
  LogWriter log;
  ASSERT_TRUE(log.Open(PathOf("thread.log")));
  log.WriteUnsigned("Thread #: ", 1234);
  log.WriteUnsigned("Largest", 4294967295u);
  log.Close();
  EXPECT_EQ(Contents(PathOf("thread.log")), Lines("Thread #:   1234\nLargest  4294967295\n"));
}

TEST_F(LogWriterTest, LinesAreWrittenLiterally) {
  LogWriter log;
  ASSERT_TRUE(log.Open(PathOf("lines.log")));
  log.WriteLine("Eject Failed.  - D: VENDOR   PRODUCT     ");
  log.WriteLine("100% read, %s %n untouched");
  log.WriteLine("");
  log.WriteLine(kLogSeparatorLine);
  log.Close();
  EXPECT_EQ(Contents(PathOf("lines.log")), Lines("Eject Failed.  - D: VENDOR   PRODUCT     \n"
                                                 "100% read, %s %n untouched\n"
                                                 "\n" +
                                                 std::string(55, '-') + "\n"));
}

TEST_F(LogWriterTest, SecondOpenCompletesTheFirstFileAndStartsEmpty) {
  {
    std::ofstream stale(PathOf("second.log"));
    stale << "left over from an earlier run\n";
  }
  LogWriter log;
  ASSERT_TRUE(log.Open(PathOf("first.log")));
  log.WriteLine("first");
  ASSERT_TRUE(log.Open(PathOf("second.log")));
  // Nothing was flushed explicitly, so this content can only be there because Open closed it.
  EXPECT_EQ(Contents(PathOf("first.log")), Lines("first\n"));
  log.WriteLine("second");
  log.Close();
  EXPECT_EQ(Contents(PathOf("first.log")), Lines("first\n"));
  EXPECT_EQ(Contents(PathOf("second.log")), Lines("second\n"));
}

TEST_F(LogWriterTest, FailedOpenClosesAndDropsLaterLines) {
  LogWriter log;
  ASSERT_TRUE(log.Open(PathOf("before.log")));
  log.WriteLine("kept");
  EXPECT_FALSE(log.Open(PathOf("missing-folder/after.log")));
  EXPECT_EQ(Contents(PathOf("before.log")), Lines("kept\n"));

  log.WriteLine("dropped");
  log.WriteUnsigned("dropped", 1);
  const std::uint8_t byte = 1;
  log.WriteBytes("dropped", std::span(&byte, 1));
  EXPECT_EQ(Contents(PathOf("before.log")), Lines("kept\n"));
  EXPECT_FALSE(fs::exists(PathOf("missing-folder")));

  ASSERT_TRUE(log.Open(PathOf("again.log")));
  log.WriteLine("written again");
  log.Close();
  EXPECT_EQ(Contents(PathOf("again.log")), Lines("written again\n"));
}

TEST_F(LogWriterTest, NothingIsKeptWhileClosed) {
  LogWriter log;
  log.WriteLine("before any open");
  log.Close();
  ASSERT_TRUE(log.Open(PathOf("late.log")));
  log.Close();
  log.WriteLine("after close");
  EXPECT_EQ(Contents(PathOf("late.log")), "");
}

TEST_F(LogWriterTest, DestructionCompletesTheFile) {
  {
    LogWriter log;
    ASSERT_TRUE(log.Open(PathOf("destroyed.log")));
    log.WriteLine("last words");
  }
  EXPECT_EQ(Contents(PathOf("destroyed.log")), Lines("last words\n"));
}

TEST_F(LogWriterTest, ConcurrentDumpsAreNeverSplit) {
  constexpr int kThreads = 4;
  constexpr int kDumpsEach = 200;
  LogWriter log;
  ASSERT_TRUE(log.Open(PathOf("threads.log")));
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, t] {
      const std::vector<std::uint8_t> bytes(20, static_cast<std::uint8_t>(t));
      for (int i = 0; i < kDumpsEach; ++i) {
        log.WriteBytes("dump " + std::to_string(t), bytes);
      }
    });
  }
  for (std::thread& writer : writers) {
    writer.join();
  }
  log.Close();

  std::istringstream in(Contents(PathOf("threads.log")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kDumpsEach * 4));
  int dumpsSeen[kThreads] = {};
  for (std::size_t i = 0; i < lines.size(); i += 4) {
    const int t = lines[i].back() - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << lines[i];
    std::string nine;
    for (int k = 0; k < 9; ++k) {
      nine += " 0x" + std::to_string(t);
    }
    ASSERT_EQ(lines[i], "dump " + std::to_string(t));
    ASSERT_EQ(lines[i + 1], nine);
    ASSERT_EQ(lines[i + 2], nine);
    ASSERT_EQ(lines[i + 3], " 0x" + std::to_string(t) + " 0x" + std::to_string(t));
    ++dumpsSeen[t];
  }
  for (const int seen : dumpsSeen) {
    EXPECT_EQ(seen, kDumpsEach);
  }
}

}  // namespace
}  // namespace pelorin
