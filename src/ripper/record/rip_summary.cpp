/*
 * Turns the results of a rip into words and decides whether the rip as a whole is complete. The
 * text functions work from their arguments alone and change nothing, so they can be called in any
 * order. An outcome with nothing to tell gives an empty string or a fixed phrase, depending on the
 * function.
 */
#include "ripper/record/rip_summary.h"

#include "drive/frame_math.h"

namespace pelorin::ripper {

std::string FrameSpansText(const std::vector<FrameSpan>& spans) {
  if (spans.empty()) return "none";
  std::string text;
  for (const FrameSpan& span : spans) {
    if (!text.empty()) text += ", ";
    // The end is exclusive while the text names the last frame: the span [300, 375) is printed as
    // frames 300-374.
    const std::int32_t last = span.end - 1;
    text += FormatMSF(span.first) + "-" + FormatMSF(last) + " (frames " + std::to_string(span.first) + "-" +
            std::to_string(last) + ")";
  }
  return text;
}

std::string CtdbUnprovenText(const CtdbResult& result, bool everyTrackAccurate) {
  if (result.kind != CtdbResult::Kind::Differs || everyTrackAccurate) return {};
  return "the CUETools database knows the disc by other audio (another pressing, or damage that reads the same "
         "every time)";
}

std::string CtdbVerdictText(const CtdbResult& result) {
  const std::string confidence =
      "confidence " + std::to_string(result.confidence) + " of " + std::to_string(result.total);
  // A negative number brings its own sign, so only a positive one needs the plus: 30 gives ", at
  // +30 samples", -30 gives ", at -30 samples", and 0 adds nothing.
  const std::string shifted =
      result.shift == 0 ? std::string()
                        : ", at " + std::string(result.shift > 0 ? "+" : "") + std::to_string(result.shift) + " samples";
  switch (result.kind) {
    case CtdbResult::Kind::Accurate: {
      if (result.repaired.empty()) return "accurate, " + confidence + shifted;
      std::int32_t frames = 0;
      for (const FrameSpan& span : result.repaired) frames += span.end - span.first;
      return "accurate after a repair of " + std::to_string(result.repairedSamples) + " samples in " +
             std::to_string(frames) + " frames from the database's parity, " + confidence + shifted;
    }
    case CtdbResult::Kind::Differs: return "differs" + shifted + ": " + result.reason;
    case CtdbResult::Kind::NotVerified: break;
  }
  return "not verified: " + (result.reason.empty() ? std::string("not asked") : result.reason);
}

std::string CtdbTracksText(const CtdbResult& result) {
  // Runs of tracks alike, in track order, so that a user sees at once which one the damage is in.
  std::string text;
  // The loop header has no step, because the end of each run becomes the next start. The inner
  // loop takes at least the track it starts on, so the outer one moves forward.
  for (std::size_t i = 0; i < result.tracks.size();) {
    // Only neighbours are joined: confidences 5, 5, 0 give "tracks 1, 2 match (confidence 5);
    // track 3 differs", while 5, 0, 5 give three separate parts.
    const int confidence = result.tracks[i].confidence;
    std::size_t end = i;
    std::string numbers;
    for (; end < result.tracks.size() && result.tracks[end].confidence == confidence; ++end) {
      numbers += (end == i ? "" : ", ") + std::to_string(result.tracks[end].number);
    }
    const bool one = end - i == 1;
    text += text.empty() ? "" : "; ";
    text += (one ? "track " : "tracks ") + numbers +
            (confidence > 0 ? std::string(one ? " matches" : " match") + " (confidence " + std::to_string(confidence) + ")"
                            : std::string(one ? " differs" : " differ"));
    i = end;
  }
  return text;
}

bool RipSummary::AllComplete() const {
  // An empty list must be refused here, since the loop below would find nothing incomplete in it
  // and report success.
  if (runFailure || files.empty()) return false;
  for (const auto& file : files) {
    if (!file.Complete()) return false;
  }
  return true;
}

}  // namespace pelorin::ripper
