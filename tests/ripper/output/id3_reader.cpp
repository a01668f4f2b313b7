/*
 * Walks the bytes of an ID3v2 tag and gives its text frames as UTF-8. ReadId3Tag checks the
 * header, then steps from frame to frame and hands each text body to Text, which decodes it by the
 * encoding byte in front, using AppendUtf8 for whatever is not UTF-8 already. Failures are told
 * only through `error`, which success leaves untouched, so it should be empty beforehand.
 */
#include "ripper/output/id3_reader.h"

#include <cstring>

namespace pelorin::testing {
namespace {

std::uint32_t BigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
// Seven bits a byte, so that no size looks like an MPEG frame's sync.
std::uint32_t Synchsafe(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 21 | std::uint32_t{p[1]} << 14 | std::uint32_t{p[2]} << 7 | p[3];
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | point >> 6);
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | point >> 12);
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | point >> 18);
    out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// One string of a text frame in its encoding (0 Latin-1, 1 UTF-16 after a byte order mark,
// 2 UTF-16 big-endian, 3 UTF-8), up to its terminator or the frame's end; `at` moves past both.
std::string Text(std::span<const std::uint8_t> body, std::size_t& at, std::uint8_t encoding) {
  std::string out;
  if (encoding == 0 || encoding == 3) {
    for (; at < body.size() && body[at] != 0; ++at) {
      if (encoding == 0) {
        AppendUtf8(out, body[at]);
      } else {
        out += static_cast<char>(body[at]);
      }
    }
    // Steps over the terminator; with none, `at` ends one past the body, and a further call yields
    // an empty string.
    ++at;
    return out;
  }
  bool bigEndian = encoding == 2;
  bool first = encoding == 1;
  const auto unit = [&]() -> char32_t {
    const char32_t value = bigEndian ? body[at] << 8 | body[at + 1] : body[at] | body[at + 1] << 8;
    at += 2;
    return value;
  };
  while (at + 1 < body.size()) {
    char32_t point = unit();
    if (point == 0) break;
    // Only the very first unit can be a byte order mark; a later U+FEFF is kept as text.
    if (std::exchange(first, false)) {
      if (point == 0xFEFF) continue;
      // Read the wrong way round.
      if (point == 0xFFFE) {
        bigEndian = !bigEndian;
        continue;
      }
    }
    // A surrogate pair makes one character: D834 DD1E gives 0x10000 + (0x34 << 10 | 0x11E) =
    // U+1D11E.
    if (point >= 0xD800 && point < 0xDC00 && at + 1 < body.size()) point = 0x10000 + ((point - 0xD800) << 10 | (unit() - 0xDC00));
    AppendUtf8(out, point);
  }
  return out;
}

}  // namespace

Id3Tag ReadId3Tag(std::span<const std::uint8_t> file, std::string& error) {
  Id3Tag tag;
  if (file.size() < 10 || std::memcmp(file.data(), "ID3", 3) != 0) {
    error = "no ID3v2 tag at the start";
    return tag;
  }
  const std::uint8_t version = file[3];
  if ((version != 3 && version != 4) || (file[5] & 0xC0) != 0) {
    error = "an ID3v2." + std::to_string(version) + " tag with flags " + std::to_string(file[5]) + ", not read here";
    return tag;
  }
  // The size in the header leaves out the header's own 10 bytes.
  const std::size_t end = 10 + std::size_t{Synchsafe(&file[6])};
  if (end > file.size()) {
    error = "the tag runs past the file's end";
    return tag;
  }
  // Frames until the padding, whose first byte is no frame id's.
  for (std::size_t at = 10; at + 10 <= end && file[at] != 0;) {
    const std::string id(reinterpret_cast<const char*>(&file[at]), 4);
    // The versions differ here: the bytes 00 00 01 00 mean 128 in v2.4 but 256 in v2.3.
    const std::size_t size = version == 4 ? Synchsafe(&file[at + 4]) : BigEndian(&file[at + 4]);
    at += 10;
    // Refusing an empty frame also ensures that body[0], the encoding, exists below.
    if (size == 0 || at + size > end) {
      error = id + ": a frame of " + std::to_string(size) + " bytes does not fit the tag";
      return tag;
    }
    const auto body = file.subspan(at, size);
    at += size;
    if (id[0] != 'T') continue;
    if (body[0] > 3) {
      error = id + ": text encoding " + std::to_string(body[0]);
      return tag;
    }
    std::size_t text = 1;
    if (id == "TXXX") {
      // The description is read in a statement of its own, because it must move `text` past its
      // terminator before the value is read from there.
      std::string description = "TXXX:" + Text(body, text, body[0]);
      tag.frames.emplace_back(std::move(description), Text(body, text, body[0]));
    } else {
      tag.frames.emplace_back(id, Text(body, text, body[0]));
    }
  }
  // Set only once every frame has been read, so a tag returned with an error keeps 0 here, though
  // it may hold earlier frames.
  tag.bytes = end;
  return tag;
}

}  // namespace pelorin::testing
