// The disc's table of contents as a rip uses it: what the control reported, in frames.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

struct TrackEntry {
  int number = 0;
  std::int32_t start = 0;
  std::int32_t length = 0;
  bool audio = true;
  bool copyPermitted = false;
  bool preEmphasis = false;
  bool fourChannels = false;
};

struct DiscLayout {
  std::vector<TrackEntry> tracks;  // in disc order, numbered from the disc's first track
  std::int32_t leadOut = 0;

  const TrackEntry* Find(int number) const {
    for (const auto& track : tracks) {
      if (track.number == number) return &track;
    }
    return nullptr;
  }
  // 0 when the disc has no audio track.
  int FirstAudioTrack() const {
    for (const auto& track : tracks) {
      if (track.audio) return track.number;
    }
    return 0;
  }
  int LastAudioTrack() const {
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
      if (it->audio) return it->number;
    }
    return 0;
  }
};

// The open drive's table of contents; nothing when the drive holds no disc.
std::optional<DiscLayout> ReadDiscLayout(CPelorinCtrl& control);

}  // namespace pelorin::ripper
