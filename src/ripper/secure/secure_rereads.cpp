#include "ripper/secure/secure_rereads.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cd/frame_sizes.h"
#include "ripper/secure/disputed_frames.h"
#include "ripper/secure/pcm_file.h"
#include "ripper/secure/sample_vote.h"

namespace pelorin::ripper {
namespace {


// A read is where it should be when the frames beside the piece read as the file has them. Those
// frames may be damaged themselves and read a little differently each time, so most of their
// samples agreeing is enough; a read that slipped agrees on almost none.
bool BesideFramesAgree(std::span<const std::uint8_t> read, std::span<const std::uint8_t> file) {
  std::size_t same = 0;
  const std::size_t samples = file.size() / 4;
  for (std::size_t i = 0; i < samples; ++i) same += std::memcmp(&read[i * 4], &file[i * 4], 4) == 0 ? 1 : 0;
  return same * 2 >= samples;
}

void AddSpan(std::vector<FrameSpan>& spans, std::int32_t first, std::int32_t end) {
  if (!spans.empty() && spans.back().end == first) {
    spans.back().end = end;
  } else {
    spans.push_back({first, end});
  }
}

struct Piece {
  std::int32_t first = 0;  // frame index in the file
  std::int32_t end = 0;
  std::int32_t before = 0;  // frames of context read before and after it
  std::int32_t after = 0;
};

}  // namespace

RereadOutcome SettleDisputes(StreamReader& reader, const PlannedFile& file, const std::string& path,
                             const std::vector<FrameSpan>& disputed, const RereadLimits& limits,
                             const std::function<bool()>& stop) {
  RereadOutcome outcome;
  const auto fileFrames = static_cast<std::int32_t>(file.Frames());
  const std::unique_ptr<MendableAudio> audioFile = OpenMendableAudio(path);
  std::vector<FrameSpan> mends;  // disc frames
  for (const FrameSpan& span : SplitSpans(disputed, limits.pieceFrames)) {
    const Piece piece{span.first, span.end, span.first > 0 ? 1 : 0, span.end < fileFrames ? 1 : 0};
    const std::int32_t readFirst = piece.first - piece.before;
    const auto readFrames = static_cast<std::uint32_t>(piece.end + piece.after - readFirst);
    const auto frames = static_cast<std::size_t>(piece.end - piece.first);
    AddSpan(outcome.reread, file.start + piece.first, file.start + piece.end);

    // The file as it stands: the copy's audio, and its neighbours as already settled.
    const std::vector<std::uint8_t> current =
        audioFile == nullptr ? std::vector<std::uint8_t>{} : audioFile->Read(readFirst, readFrames);
    if (current.empty()) {
      AddSpan(outcome.unresolved, file.start + piece.first, file.start + piece.end);
      continue;
    }
    const std::size_t pieceAt = static_cast<std::size_t>(piece.before) * kFrameBytes;
    const std::size_t pieceBytes = frames * kFrameBytes;
    const std::size_t afterAt = pieceAt + pieceBytes;
    SampleVote vote(frames * kSamplesPerFrame);
    vote.Add(std::span(current).subspan(pieceAt, pieceBytes));

    StreamRead read;
    for (int attempt = 0; attempt < limits.readsPerPiece && vote.Unsettled() != 0 && !stop(); ++attempt) {
      ++outcome.reads;
      if (!reader.Read(file.start + readFirst, readFrames, read)) continue;
      const std::span<const std::uint8_t> audio(read.audio);
      if (!BesideFramesAgree(audio.first(pieceAt), std::span(current).first(pieceAt)) ||
          !BesideFramesAgree(audio.subspan(afterAt), std::span(current).subspan(afterAt))) {
        continue;
      }
      vote.Add(audio.subspan(pieceAt, pieceBytes), std::span(read.suspect).subspan(pieceAt / 4, pieceBytes / 4));
    }

    const std::vector<std::uint8_t> settled = vote.Audio();
    if (!std::equal(settled.begin(), settled.end(), current.begin() + static_cast<std::ptrdiff_t>(pieceAt))) {
      if (!audioFile->Replace(piece.first, settled)) {
        AddSpan(outcome.unresolved, file.start + piece.first, file.start + piece.end);
        continue;
      }
      AddSpan(mends, file.start + piece.first, file.start + piece.end);
    }
    for (std::size_t f = 0; f < frames; ++f) {
      bool frameSettled = true;
      for (std::size_t s = 0; s < kSamplesPerFrame && frameSettled; ++s) frameSettled = vote.Settled(f * kSamplesPerFrame + s);
      const auto at = file.start + piece.first + static_cast<std::int32_t>(f);
      if (!frameSettled) AddSpan(outcome.unresolved, at, at + 1);
    }
  }
  if (audioFile != nullptr && !audioFile->Finish()) {
    // The file kept the copy's audio where the mends were to go, and nothing proves it there.
    // The spans are disc frames inside the file, so cutting them at its end cuts nothing.
    mends.insert(mends.end(), outcome.unresolved.begin(), outcome.unresolved.end());
    outcome.unresolved = MergeSpans(std::move(mends), file.end);
    return outcome;
  }
  outcome.mended = !mends.empty();
  return outcome;
}

}  // namespace pelorin::ripper
