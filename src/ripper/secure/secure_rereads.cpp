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

  std::int32_t ReadFirst() const { return first - before; }
  std::int32_t ReadEnd() const { return end + after; }
  std::size_t PieceAt() const { return static_cast<std::size_t>(before) * kFrameBytes; }
  std::size_t PieceBytes() const { return static_cast<std::size_t>(end - first) * kFrameBytes; }
};

// A piece and what its reads have said so far.
struct PieceVotes {
  Piece piece;
  std::vector<std::uint8_t> current;  // the file as it stands over the piece and its context
  SampleVote vote;
  int reads = 0;
  int misplaced = 0;    // reads whose context did not match the file
  bool failed = false;  // a read of it failed
};

// A drive may slip whenever a read starts at certain frames, so a piece read out of place twice
// is read from a block further back from then on, with that much more context to check, while
// the file has frames there.
constexpr int kMisplacedBeforeWidening = 2;

void WidenContext(MendableAudio& audio, PieceVotes& votes, std::int32_t pieceFrames) {
  Piece wider = votes.piece;
  wider.before = std::min(wider.first, wider.before + pieceFrames);
  if (wider.before == votes.piece.before) return;
  std::vector<std::uint8_t> current =
      audio.Read(wider.ReadFirst(), static_cast<std::uint32_t>(wider.ReadEnd() - wider.ReadFirst()));
  if (current.empty()) return;
  votes.piece = wider;
  votes.current = std::move(current);
}

// Pieces closer to each other than the flush distance share one flush a round.
std::vector<std::vector<std::size_t>> Neighbours(const std::vector<PieceVotes>& pieces) {
  std::vector<std::vector<std::size_t>> runs;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (runs.empty() || pieces[i].piece.ReadFirst() - pieces[runs.back().back()].piece.ReadEnd() > kCacheFlushDistance) {
      runs.emplace_back();
    }
    runs.back().push_back(i);
  }
  return runs;
}

// One read of the piece from the disc, counted in its vote when the read sits where it should.
void ReadPiece(StreamReader& reader, const PlannedFile& file, PieceVotes& votes, StreamRead& read) {
  const Piece& piece = votes.piece;
  ++votes.reads;
  const auto readFrames = static_cast<std::uint32_t>(piece.ReadEnd() - piece.ReadFirst());
  if (!reader.ReadFromDisc(file.start + piece.ReadFirst(), readFrames, read)) {
    votes.failed = true;
    return;
  }
  const std::span<const std::uint8_t> audio(read.audio);
  const std::span<const std::uint8_t> current(votes.current);
  const std::size_t afterAt = piece.PieceAt() + piece.PieceBytes();
  if (!BesideFramesAgree(audio.first(piece.PieceAt()), current.first(piece.PieceAt())) ||
      !BesideFramesAgree(audio.subspan(afterAt), current.subspan(afterAt))) {
    ++votes.misplaced;
    return;
  }
  votes.vote.Add(audio.subspan(piece.PieceAt(), piece.PieceBytes()),
                 std::span(read.suspect).subspan(piece.PieceAt() / 4, piece.PieceBytes() / 4));
}

}  // namespace

RereadOutcome SettleDisputes(StreamReader& reader, const PlannedFile& file, const std::string& path,
                             const std::vector<FrameSpan>& disputed, const RereadLimits& limits,
                             const std::function<bool()>& stop) {
  RereadOutcome outcome;
  const auto fileFrames = static_cast<std::int32_t>(file.Frames());
  const std::unique_ptr<MendableAudio> audioFile = OpenMendableAudio(path);
  std::vector<FrameSpan> mends;  // disc frames
  std::vector<PieceVotes> pieces;
  for (const FrameSpan& span : SplitSpans(disputed, limits.pieceFrames)) {
    const Piece piece{span.first, span.end, span.first > 0 ? 1 : 0, span.end < fileFrames ? 1 : 0};
    AddSpan(outcome.reread, file.start + piece.first, file.start + piece.end);
    // The file as it stands: the copy's audio, and its neighbours as already settled.
    std::vector<std::uint8_t> current =
        audioFile == nullptr ? std::vector<std::uint8_t>{}
                             : audioFile->Read(piece.ReadFirst(), static_cast<std::uint32_t>(piece.ReadEnd() - piece.ReadFirst()));
    if (current.empty()) {
      AddSpan(outcome.unresolved, file.start + piece.first, file.start + piece.end);
      continue;
    }
    PieceVotes votes{.piece = piece,
                     .current = std::move(current),
                     .vote = SampleVote(static_cast<std::size_t>(piece.end - piece.first) * kSamplesPerFrame)};
    votes.vote.Add(std::span(votes.current).subspan(piece.PieceAt(), piece.PieceBytes()));
    pieces.push_back(std::move(votes));
  }

  StreamRead read;
  for (const std::vector<std::size_t>& run : Neighbours(pieces)) {
    bool slow = false;
    for (int round = 0; round < limits.readsPerPiece && !stop(); ++round) {
      std::vector<std::size_t> open;
      bool wantSlow = false;
      for (const std::size_t i : run) {
        if (pieces[i].vote.Unsettled() == 0) continue;
        open.push_back(i);
        wantSlow = wantSlow || pieces[i].failed || pieces[i].reads >= limits.readsBeforeSlowing;
      }
      if (open.empty()) break;
      if (wantSlow && !slow) slow = reader.SetSpeed(limits.slowSpeed);
      const std::int32_t first = file.start + pieces[open.front()].piece.ReadFirst();
      const std::int32_t end = file.start + pieces[open.back()].piece.ReadEnd();
      if (reader.DriveCaches()) {
        ++outcome.flushes;
        // A drive that will not go away may answer from its cache: nothing read now proves anything.
        if (!reader.KeepCacheOut(first, end)) continue;
      }
      for (auto i = open.rbegin(); i != open.rend() && !stop(); ++i) {
        ++outcome.reads;
        outcome.slowReads += slow ? 1 : 0;
        PieceVotes& votes = pieces[*i];
        if (votes.misplaced == kMisplacedBeforeWidening && votes.piece.before <= 1) {
          WidenContext(*audioFile, votes, limits.pieceFrames);
        }
        ReadPiece(reader, file, votes, read);
      }
    }
    if (slow) reader.SetSpeed(limits.speed);
  }

  for (PieceVotes& votes : pieces) {
    const Piece& piece = votes.piece;
    const std::vector<std::uint8_t> settled = votes.vote.Audio();
    if (!std::equal(settled.begin(), settled.end(), votes.current.begin() + static_cast<std::ptrdiff_t>(piece.PieceAt()))) {
      if (!audioFile->Replace(piece.first, settled)) {
        AddSpan(outcome.unresolved, file.start + piece.first, file.start + piece.end);
        continue;
      }
      AddSpan(mends, file.start + piece.first, file.start + piece.end);
    }
    const auto frames = static_cast<std::size_t>(piece.end - piece.first);
    for (std::size_t f = 0; f < frames; ++f) {
      bool frameSettled = true;
      for (std::size_t s = 0; s < kSamplesPerFrame && frameSettled; ++s) {
        frameSettled = votes.vote.Settled(f * kSamplesPerFrame + s);
      }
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
