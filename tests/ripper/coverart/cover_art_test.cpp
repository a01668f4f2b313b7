// What makes an answer of the archive an image a file may hold: a whole JPEG or PNG, never one
// cut short, and nothing else whatever it claims to be.
#include "ripper/coverart/cover_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelorin::ripper {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// FF D8 opens a JPEG and FF D9 ends it, so cutting the last two bytes removes the end marker.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF body" + "\xFF\xD9";
// The explicit lengths keep the zero bytes that a plain literal would end at. After the 8-byte
// signature come an IHDR chunk with two data bytes and an empty IEND, 34 bytes in all: enough to
// test the chain of chunks, not their contents.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x02IHDRab\0\0\0\0", 14) +
                         std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

TEST(RipperCoverArtTest, OnlyAWholeJpegOrPngIsAnImage) {
  // An empty type means no image. A chunk length of 0xFFFFFFF0 plus the 8-byte signature and 12
  // bytes of framing would wrap to 4 in 32 bits, so the bound has to hold for such lengths too.
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
  } const cases[] = {
      {"a JPEG", kJpeg, "image/jpeg"},
      {"a JPEG with a few bytes after its end", kJpeg + std::string(3, '\0'), "image/jpeg"},
      {"a JPEG cut short", kJpeg.substr(0, kJpeg.size() - 2), ""},
      {"a PNG", kPng, "image/png"},
      {"a PNG cut inside a chunk", kPng.substr(0, 20), ""},
      {"a PNG without its end", kPng.substr(0, kPng.size() - 12), ""},
      {"a chunk longer than the file", std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\xFF\xFF\xFF\xF0IEND", 8), ""},
      {"a page", "<html>not found</html>", ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageType(Bytes(c.bytes)), c.type) << c.name;
}

TEST(RipperCoverArtTest, AReleaseIdThatIsNoMusicBrainzIdIsNotAskedFor) {
  // The last id has the right length and dashes, but its final character is no hex digit: the
  // shape alone is not enough.
  for (const char* id : {"", "rel-1", "../../etc/passwd#0000-0000-0000-000000000000", "f484a9fc-db21-4106-9408-bcd105c9004?"}) {
    const CoverArt cover = FetchFrontCover(id, "1.4");
    EXPECT_EQ(cover.image, nullptr) << id;
    EXPECT_EQ(cover.status, "none: the release id is not one the archive knows") << id;
  }
}

}  // namespace
}  // namespace pelorin::ripper
