// Reads of a few frames of the disc's audio straight from the drive, outside the control's
// extraction, for settling what two passes disagreed on: moved by the read offset as the rip
// was, with the drive's C2 pointers where it has them, and with its cache kept out.
#pragma once

#include <cstdint>
#include <string>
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
  // A drive whose pointers were shown to miss damage or flag good audio is not asked for them.
  void DistrustC2() { c2_ = false; }

  // Whether the drive keeps audio it has read. A drive nobody has shown to keep none is taken
  // to keep it, so that no read is ever answered from what an earlier one left.
  bool DriveCaches() const { return caches_; }
  void SetDriveCaches(bool caches) { caches_ = caches; }

  // The disc's frames [first, first + frames) as the rip's files hold them, silence where the
  // rip's reads could not reach either. Before the read, the drive is sent to a frame far enough
  // away that it cannot answer from what it kept of an earlier read. False when the drive failed
  // the read.
  bool Read(std::int32_t first, std::uint32_t frames, StreamRead& read);
  // The same read with no flush before it: for a caller that has kept the cache out itself.
  bool ReadFromDisc(std::int32_t first, std::uint32_t frames, StreamRead& read);

  // Sends the drive away from the frames [first, end), so that its next read of them comes
  // from the disc. False when the drive refused to go: its cache may still hold them. Sends
  // nothing for a drive that keeps no audio.
  bool KeepCacheOut(std::int32_t first, std::int32_t end);

  // Asks the drive for a read speed (0: its highest); false when it refused.
  bool SetSpeed(std::int16_t multiplier);

  // How the cache is kept out, for the rip's record.
  static std::string CacheHandling(bool driveCaches);

 private:
  bool ReadFrom(std::int32_t first, std::uint32_t frames, StreamRead& read, bool flush);

  CDDrive& drive_;
  std::int32_t offset_;
  AudioEdges edges_;
  bool c2_;
  bool caches_ = true;
  std::vector<std::uint8_t> raw_;
};

// Farther than any drive's audio cache reaches (the largest hold a few thousand frames), so a
// read there refills the cache with frames that are not the ones to be read again.
inline constexpr std::int32_t kCacheFlushDistance = 6000;

// The frame read to push [first, end) out of the cache; exposed for tests.
std::int32_t CacheFlushFrame(std::int32_t first, std::int32_t end, std::int32_t leadOut);

}  // namespace pelorin::ripper
