#include "ripper/output/guarded_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace pelorin::ripper {
namespace {

// Fails its writes of one file with the system's reason that the test names.
class FailingWriter final : public FileWriter {
 public:
  FailingWriter(std::string failingPath, int error) : failingPath_(std::move(failingPath)), error_(error) {}
  bool Open(const std::string& path, std::uint32_t) override {
    opened.push_back(path);
    current_ = path;
    return true;
  }
  bool Write(std::span<const std::uint8_t>) override {
    if (current_ != failingPath_) return true;
    // Set right before returning, since the words the test expects in the guard's message come
    // from this errno.
    errno = error_;
    return false;
  }
  bool Close() override { return true; }
  const std::string& LastError() const override { return none_; }

  std::vector<std::string> opened;

 private:
  std::string failingPath_;
  int error_;
  std::string current_;
  std::string none_;
};

// A full disk ends every later file before it is made; any other failure ends only its own.
TEST(RipperGuardedWriterTest, AFullDiskCreatesNothingMoreAndEveryFailureSaysWhy) {
  struct Case {
    int error;
    std::string words;  // the system's
    bool laterFilesMade;
  } const cases[] = {
      {ENOSPC, "No space left on device", false},
      {EDQUOT, "Disk quota exceeded", false},
      {EIO, "Input/output error", true},
  };
  const std::vector<std::uint8_t> audio(2352);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    auto inner = std::make_unique<FailingWriter>("/out/b.wav", c.error);
    // Taken before the move: the guard then owns the writer, and this reference stays good as long
    // as the guard lives.
    FailingWriter& seen = *inner;
    GuardedWriter writer(std::move(inner));
    ASSERT_TRUE(writer.Open("/out/a.wav", 1));
    EXPECT_TRUE(writer.Write(audio));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(writer.LastError(), "");
    ASSERT_TRUE(writer.Open("/out/b.wav", 1));
    EXPECT_FALSE(writer.Write(audio));
    EXPECT_FALSE(writer.Write(audio));  // the first reason stays
    writer.Close();
    EXPECT_EQ(writer.LastError(), "/out/b.wav cannot be written: " + c.words);
    EXPECT_EQ(writer.DiskFull(), !c.laterFilesMade);
    EXPECT_EQ(writer.Open("/out/c.wav", 1), c.laterFilesMade);
    // Three opens are a, b and c; two mean the guard refused c without asking the inner writer.
    EXPECT_EQ(seen.opened.size(), c.laterFilesMade ? 3u : 2u);
    if (!c.laterFilesMade) {
      EXPECT_EQ(writer.LastError(), "/out/c.wav: not written, since the disk became full (" + c.words + ") at /out/b.wav");
    }
  }
}

}  // namespace
}  // namespace pelorin::ripper
