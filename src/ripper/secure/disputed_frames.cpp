/*
 * Works on half-open spans of frame indices, [first, end), so a span's length is end - first and
 * two spans touch when one's end equals the other's first. Differing CRCs become spans, which can
 * then be joined and clamped, cut into pieces of bounded length, or counted. The functions share
 * no state.
 */
#include "ripper/secure/disputed_frames.h"

#include <algorithm>

namespace pelorin::ripper {

std::vector<FrameSpan> DisputedFrames(std::span<const std::uint32_t> first, std::span<const std::uint32_t> second) {
  const std::size_t frames = std::max(first.size(), second.size());
  std::vector<FrameSpan> spans;
  for (std::size_t i = 0; i < frames; ++i) {
    const bool agree = i < first.size() && i < second.size() && first[i] == second[i];
    if (agree) continue;
    const auto at = static_cast<std::int32_t>(i);
    // Frames 3, 4 and 7 differing give [3, 5) and [7, 8): 4 meets the last span's end, 7 does not.
    if (!spans.empty() && spans.back().end == at) {
      spans.back().end = at + 1;
    } else {
      spans.push_back({at, at + 1});
    }
  }
  return spans;
}

std::vector<FrameSpan> MergeSpans(std::vector<FrameSpan> spans, std::int32_t frames) {
  std::sort(spans.begin(), spans.end(), [](const FrameSpan& a, const FrameSpan& b) { return a.first < b.first; });
  std::vector<FrameSpan> merged;
  for (FrameSpan span : spans) {
    span.first = std::max(span.first, 0);
    span.end = std::min(span.end, frames);
    if (span.first >= span.end) continue;
    if (!merged.empty() && span.first <= merged.back().end) {
      // The larger end is kept because a later span may lie inside: [0, 10) then [2, 5) stays [0,
      // 10).
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

std::vector<FrameSpan> SplitSpans(const std::vector<FrameSpan>& spans, std::int32_t limit) {
  std::vector<FrameSpan> pieces;
  for (const FrameSpan& span : spans) {
    // `limit` must be above zero, or `at` never advances. [10, 25) by 10 gives [10, 20) and [20,
    // 25).
    for (std::int32_t at = span.first; at < span.end; at += limit) {
      pieces.push_back({at, std::min(span.end, at + limit)});
    }
  }
  return pieces;
}

std::int32_t FramesIn(const std::vector<FrameSpan>& spans) {
  std::int32_t frames = 0;
  for (const FrameSpan& span : spans) frames += span.end - span.first;
  return frames;
}

}  // namespace pelorin::ripper
