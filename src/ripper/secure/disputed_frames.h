// Where two reads of a file differ, from their frames' CRCs: the frames to read again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

// Spans of frame indices of the file, in order and apart. A frame that only one read has (one
// was cut short) is disputed too: nothing confirms it.
std::vector<FrameSpan> DisputedFrames(std::span<const std::uint32_t> first, std::span<const std::uint32_t> second);

// The union of the spans, in order and apart, cut to [0, frames).
std::vector<FrameSpan> MergeSpans(std::vector<FrameSpan> spans, std::int32_t frames);

// The spans cut into pieces of at most `limit` frames, in order.
std::vector<FrameSpan> SplitSpans(const std::vector<FrameSpan>& spans, std::int32_t limit);

// The number of frames the spans cover.
std::int32_t FramesIn(const std::vector<FrameSpan>& spans);

}  // namespace pelorin::ripper
