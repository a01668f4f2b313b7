// Reads of a few frames of the disc's audio straight from the drive, outside the control's
// extraction, for settling what two passes disagreed on: moved by the read offset as the rip
// was, with the drive's C2 pointers where it has them, and with its cache kept out.
#pragma once

#include <cstdint>
#include <vector>

#include "ripper/offset/read_window.h"

namespace pelorin {
class CDDrive;
}

namespace pelorin::ripper {

struct StreamRead {
  std::vector<std::uint8_t> audio;    // frames x 2352 bytes
  std::vector<std::uint8_t> suspect;  // a byte per sample: non-zero where the C2 pointers flag it
};

class StreamReader {
 public:
  // `offset` is the correction in samples the rip reads with; `edges` where the drive may be
  // sent, as the rip's own reads were.
  StreamReader(CDDrive& drive, std::int32_t offset, const AudioEdges& edges);

  bool UsesC2() const { return c2_; }

  // The disc's frames [first, first + frames) as the rip's files hold them, silence where the
  // rip's reads could not reach either. Before the read, the drive is sent to a frame far enough
  // away that it cannot answer from what it kept of an earlier read. False when the drive failed
  // the read.
  bool Read(std::int32_t first, std::uint32_t frames, StreamRead& read);

  // Sends the drive away from the frames [first, end), so that its next read of them comes
  // from the disc. False when the drive refused to go: its cache may still hold them.
  bool KeepCacheOut(std::int32_t first, std::int32_t end);

  // How the cache is kept out, for the rip's record.
  static const char* CacheHandling();

 private:
  CDDrive& drive_;
  std::int32_t offset_;
  AudioEdges edges_;
  bool c2_;
  std::vector<std::uint8_t> raw_;
};

// The frame read to push [first, end) out of the cache; exposed for tests.
std::int32_t CacheFlushFrame(std::int32_t first, std::int32_t end, std::int32_t leadOut);

}  // namespace pelorin::ripper
