// A run of the disc's frames, as the extraction queue takes them.
#pragma once

#include <cstdint>

namespace pelorin::ripper {

struct FrameRange {
  std::int32_t start = 0;
  std::int32_t end = 0;  // the first frame not extracted

  bool operator==(const FrameRange&) const = default;
};

}  // namespace pelorin::ripper
