#include "ripper/secure/secure_rip.h"

#include <algorithm>
#include <map>
#include <utility>

#include "cd/frame_sizes.h"
#include "engine/extraction_types.h"

#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/accuraterip/other_pressings.h"
#include "ripper/offset/offset_match.h"
#include "ripper/output/discarding_writer.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/track_checksums.h"
#include "ripper/rip_run.h"
#include "ripper/secure/disputed_frames.h"
#include "ripper/secure/pcm_file.h"
#include "ripper/secure/stream_reader.h"

namespace pelorin::ripper {
namespace {

void Judge(FileResult& file, const DiscLayout& disc, const AccurateRipLookup& lookup) {
  const int index = file.planned.wholeTrack ? AccurateRipTrackIndex(disc, file.planned.number) : -1;
  if (index < 0 || !file.accurateRipV1 || !file.accurateRipV2) {
    file.accurateRip = {.kind = AccurateRipVerdict::Kind::NotVerified, .reason = "not a whole track"};
    return;
  }
  file.accurateRip = JudgeTrack(lookup, index, *file.accurateRipV1, *file.accurateRipV2);
}

void TakeChecksums(FileResult& file, const TrackChecksums& sums) {
  file.crc32 = sums.Crc();
  file.levels.peak = sums.Peak();
  if (sums.Accurate()) {
    file.accurateRipV1 = sums.Accurate()->V1();
    file.accurateRipV2 = sums.Accurate()->V2();
  }
}

std::string WrittenPath(const FileResult& file) {
  return file.writtenAs.empty() ? file.planned.path.string() : file.writtenAs;
}

// Where a track that the database does not confirm would match it: its file's audio with ten
// frames of the disc read either side, searched at every shift in one pass.
void LookForOtherPressings(FileResult& file, const DiscLayout& disc, const AccurateRipLookup& lookup,
                           StreamReader& reader) {
  const int index = AccurateRipTrackIndex(disc, file.planned.number);
  // Nothing to compare with is worth no read of the disc.
  if (EntriesOfTrack(lookup.response, index).empty()) return;
  const std::vector<std::uint8_t> audio = ReadPcmFrames(file.writtenAs, 0, file.planned.Frames());
  if (audio.empty()) return;
  StreamRead before;
  StreamRead after;
  const std::int32_t roomBefore = std::min(kPressingRoomFrames, file.planned.start);
  const std::int32_t roomAfter = std::min(kPressingRoomFrames, disc.leadOut - file.planned.end);
  if (roomBefore <= 0 || !reader.Read(file.planned.start - roomBefore, static_cast<std::uint32_t>(roomBefore), before)) {
    before.audio.clear();
  }
  if (roomAfter <= 0 || !reader.Read(file.planned.end, static_cast<std::uint32_t>(roomAfter), after)) after.audio.clear();
  std::vector<std::uint8_t> room;
  room.reserve(before.audio.size() + audio.size() + after.audio.size());
  room.insert(room.end(), before.audio.begin(), before.audio.end());
  room.insert(room.end(), audio.begin(), audio.end());
  room.insert(room.end(), after.audio.begin(), after.audio.end());
  const PressingSearch search{.audio = room,
                              .trackStart = static_cast<std::int64_t>(before.audio.size() / 4),
                              .trackSamples = file.planned.Frames() * kSamplesPerFrame,
                              .firstAudioTrack = file.planned.firstAudioTrack,
                              .lastAudioTrack = file.planned.lastAudioTrack};
  file.otherPressings = FindOtherPressings(search, lookup, index);
}

// Passes a pass's events on, and keeps the blocks it reported as not proven: those whose jitter
// it could not correct and those it could not read. Their frames are in the file all the same,
// so a second pass that reads them the same way would agree with them without proving them.
class SuspectBlocks final : public RipObserver {
 public:
  SuspectBlocks(RipObserver& inner, std::int32_t blockFrames, bool testPass)
      : inner_(inner), blockFrames_(blockFrames), testPass_(testPass) {}

  void RunPlanned(const RipPlan& plan) override { inner_.RunPlanned(plan); }
  void RunStarted() override {
    if (testPass_) inner_.PassStarted(RipPass::Test);
    inner_.RunStarted();
  }
  void FileStarted(const FileProgress& file) override {
    current_ = &spans_[file.queueId];
    start_ = file.start;
    inner_.FileStarted(file);
  }
  void Status(std::int32_t status, std::int32_t frame, const FileProgress* file) override {
    if ((status == JitterError || status == RetryFailed) && file != nullptr && current_ != nullptr) {
      current_->push_back({frame - start_, frame - start_ + blockFrames_});
    }
    inner_.Status(status, frame, file);
  }
  void FileEnded() override {
    current_ = nullptr;
    inner_.FileEnded();
  }
  void RunEnded() override { inner_.RunEnded(); }
  bool StopRequested() override { return inner_.StopRequested(); }

  // Frame indices of the file queued as `queueId`.
  std::vector<FrameSpan> Of(std::int32_t queueId) const {
    const auto found = spans_.find(queueId);
    return found == spans_.end() ? std::vector<FrameSpan>{} : found->second;
  }

 private:
  RipObserver& inner_;
  std::int32_t blockFrames_;
  bool testPass_;
  std::map<std::int32_t, std::vector<FrameSpan>> spans_;
  std::vector<FrameSpan>* current_ = nullptr;
  std::int32_t start_ = 0;
};

// Every frame of the file was written and nothing stopped it: what it holds can be compared.
bool Whole(const FileResult& file) {
  return file.progress && file.progress->ended && !file.progress->failure &&
         file.progress->reached >= file.progress->end && file.frames == file.planned.Frames();
}

// Frames the re-reads left in doubt, mended from the CUETools database's parity when an entry's
// checksum then holds for the whole audio; the files it mends are judged again.
void MendFromCtdb(const CtdbContext& ctdb, RipSummary& summary, const DiscLayout& disc, const AccurateRipLookup& lookup) {
  const bool doubt = std::any_of(summary.files.begin(), summary.files.end(), [](const FileResult& file) {
    return !file.secure.unresolved.empty() || (file.secure.tested && !file.secure.settled);
  });
  if (!doubt || summary.ctdb.kind == CtdbResult::Kind::Accurate) return;
  CtdbResult repair;
  if (!RepairByCtdb(ctdb, summary.files, WrittenPath, repair)) {
    // The re-reads' mends may have made the audio what an entry holds, or may not.
    summary.ctdb = JudgeByCtdb(ctdb, summary.files, WrittenPath);
    if (summary.ctdb.kind != CtdbResult::Kind::Accurate && !repair.reason.empty()) {
      summary.ctdb.reason += "; " + repair.reason;
    }
    return;
  }
  summary.ctdb = repair;
  for (FileResult& file : summary.files) {
    const bool touched = std::any_of(summary.ctdb.repaired.begin(), summary.ctdb.repaired.end(), [&](const FrameSpan& span) {
      return span.first < file.planned.end && span.end > file.planned.start;
    });
    if (!touched) continue;
    TakeChecksums(file, ChecksumsOfPcmFile(WrittenPath(file), file.planned));
    Judge(file, disc, lookup);
  }
}

}  // namespace

namespace {

Result<RipSummary> RunPasses(PelorinHost& host, const DiscLayout& disc, const RipPlan& plan,
                             const std::shared_ptr<RipOutput>& copy, RipObserver& observer,
                             const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  const std::int32_t blockFrames = host.Control().GetBlocks();
  SuspectBlocks copyBlocks(observer, blockFrames, false);
  auto copied = RunPlan(host, plan, copy, copyBlocks);
  if (!copied.Ok()) return copied;
  RipSummary& summary = *copied;
  for (std::size_t i = 0; i < summary.files.size(); ++i) {
    FileResult& file = summary.files[i];
    file.levels.peak = copy->Checksums(i).Peak();
    if (const TrackEntry* track = disc.Find(file.planned.number); track != nullptr && file.planned.wholeTrack) {
      file.preEmphasis = track->preEmphasis;
    }
    Judge(file, disc, lookup);
  }
  if (options.ctdb != nullptr && !summary.runFailure && !observer.StopRequested()) {
    if (options.mendable) {
      summary.ctdb = JudgeByCtdb(*options.ctdb, summary.files, WrittenPath);
    } else {
      summary.ctdb.reason = "the files are lossy and cannot be read back as the disc's audio";
    }
  }
  if (!options.secure || summary.runFailure || observer.StopRequested()) return copied;

  // What the database confirms needs nothing more; what it cannot is read a second time.
  RipPlan testPlan{.files = {}, .cueSheet = plan.cueSheet};
  std::vector<std::size_t> tested;
  for (std::size_t i = 0; i < summary.files.size(); ++i) {
    const FileResult& file = summary.files[i];
    if (!Whole(file) || file.accurateRip.kind == AccurateRipVerdict::Kind::Accurate || summary.ctdb.ConfirmsCopy()) {
      continue;
    }
    testPlan.files.push_back(plan.files[i]);
    tested.push_back(i);
  }
  if (tested.empty()) return copied;

  CDDrive* drive = host.Control().OpenedDrive();
  if (drive == nullptr) return copied;
  StreamReader reader(*drive, plan.readOffset.samples,
                      {.frames = AudioFramesOf(disc), .overreads = plan.readOffset.overreads});
  // The copy read on past these frames to the end of the plan, so a drive that refuses to go away
  // holds later frames in its cache, not these: the test pass goes ahead either way.
  static_cast<void>(reader.KeepCacheOut(testPlan.files.front().start, testPlan.files.front().end));
  auto testOutput = std::make_shared<RipOutput>(testPlan, std::make_unique<DiscardingWriter>());
  SuspectBlocks testBlocks(observer, blockFrames, true);
  const auto testRun = RunPlan(host, testPlan, testOutput, testBlocks);
  bool rereading = false;

  for (std::size_t j = 0; j < tested.size(); ++j) {
    if (!testRun.Ok() || observer.StopRequested()) break;
    FileResult& file = summary.files[tested[j]];
    const TrackChecksums& test = testOutput->Checksums(j);
    file.secure.tested = true;
    file.secure.testCrc32 = test.Crc();
    std::vector<FrameSpan> disputed = DisputedFrames(copy->Checksums(tested[j]).FrameCrcs(), test.FrameCrcs());
    for (const auto& blocks : {copyBlocks.Of(static_cast<std::int32_t>(tested[j] + 1)),
                               testBlocks.Of(static_cast<std::int32_t>(j + 1))}) {
      disputed.insert(disputed.end(), blocks.begin(), blocks.end());
    }
    disputed = MergeSpans(std::move(disputed), static_cast<std::int32_t>(file.planned.Frames()));
    if (disputed.empty()) {
      file.secure.settled = true;
      continue;
    }
    if (!options.mendable) {
      // A lossy encoder took the audio as it streamed: nothing to mend, so the doubt stays on record.
      for (const FrameSpan& span : disputed) {
        file.secure.unresolved.push_back({file.planned.start + span.first, file.planned.start + span.end});
      }
      continue;
    }
    if (!std::exchange(rereading, true)) observer.PassStarted(RipPass::Reread);
    const std::string path = WrittenPath(file);
    const RereadOutcome settled =
        SettleDisputes(reader, file.planned, path, disputed, options.limits, [&observer] { return observer.StopRequested(); });
    file.secure.reread = settled.reread;
    file.secure.unresolved = settled.unresolved;
    file.secure.rereads = settled.reads;
    file.secure.settled = settled.unresolved.empty() && !observer.StopRequested();
    if (settled.mended) {
      TakeChecksums(file, ChecksumsOfPcmFile(path, file.planned));
      Judge(file, disc, lookup);
    }
  }
  if (options.ctdb != nullptr && options.mendable && !observer.StopRequested()) MendFromCtdb(*options.ctdb, summary, disc, lookup);
  return copied;
}

// A track the database knows but does not confirm is searched for at other offsets, when its
// file can be read back.
void LookForOtherPressings(PelorinHost& host, RipSummary& summary, const DiscLayout& disc, const RipPlan& plan,
                           const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  CDDrive* drive = host.Control().OpenedDrive();
  if (drive == nullptr || !options.mendable) return;
  StreamReader reader(*drive, plan.readOffset.samples,
                      {.frames = AudioFramesOf(disc), .overreads = plan.readOffset.overreads});
  for (FileResult& file : summary.files) {
    if (file.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate && !file.writtenAs.empty()) {
      LookForOtherPressings(file, disc, lookup, reader);
    }
  }
}

}  // namespace

Result<RipSummary> RunSecureRip(PelorinHost& host, const DiscLayout& disc, const RipPlan& plan,
                                const std::shared_ptr<RipOutput>& copy, RipObserver& observer,
                                const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  auto rip = RunPasses(host, disc, plan, copy, observer, lookup, options);
  if (rip.Ok() && !observer.StopRequested()) LookForOtherPressings(host, *rip, disc, plan, lookup, options);
  if (rip.Ok() && options.beforeCommit) options.beforeCommit(*rip);
  // Every pass has had its say, and the files their tags: only now may a file take its final name.
  if (rip.Ok()) CommitFiles(*rip);
  return rip;
}

}  // namespace pelorin::ripper
