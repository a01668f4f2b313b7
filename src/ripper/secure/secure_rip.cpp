#include "ripper/secure/secure_rip.h"

#include <algorithm>
#include <map>
#include <utility>

#include "cd/frame_sizes.h"
#include "control/pelorin_ctrl.h"
#include "drive/cd_drive.h"
#include "engine/extraction_types.h"
#include "engine/extraction_worker.h"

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

// The drive's command time from the moment it is made; nothing for a rip with no drive open.
class PassClock {
 public:
  explicit PassClock(CDDrive* drive) : drive_(drive), start_(Now()) {}

  DriveTime Since(std::string what, std::string speed) const {
    const CDDrive::CommandTime now = Now();
    return {.what = std::move(what),
            .seconds = now.seconds - start_.seconds,
            .commands = now.commands - start_.commands,
            .audioFrames = now.audioFrames - start_.audioFrames,
            .speed = std::move(speed)};
  }

 private:
  CDDrive::CommandTime Now() const { return drive_ == nullptr ? CDDrive::CommandTime{} : drive_->CommandTimeSoFar(); }

  CDDrive* drive_;
  CDDrive::CommandTime start_;
};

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
    // A failed read slows the drive (status ReadFailed, then SpeedAdjusted); the speed
    // given back after the block is a SpeedAdjusted of its own.
    if (status == SpeedAdjusted && lastStatus_ == ReadFailed && (slowedBlocks_ == 0 || frame != lastSlowed_)) {
      ++slowedBlocks_;
      lastSlowed_ = frame;
    }
    lastStatus_ = status;
    inner_.Status(status, frame, file);
  }
  void FileEnded() override {
    current_ = nullptr;
    inner_.FileEnded();
  }
  void RunEnded() override { inner_.RunEnded(); }
  bool StopRequested() override { return inner_.StopRequested(); }

  // Blocks retried at the slow speed after a failed read.
  int SlowedBlocks() const { return slowedBlocks_; }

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
  std::int32_t lastStatus_ = -1;
  std::int32_t lastSlowed_ = 0;
  int slowedBlocks_ = 0;
};

// The speed a pass read at: the rip's, and the slow one only for the blocks retried after a
// failed read.
std::string PassSpeed(std::int16_t speed, std::int16_t slow, int slowedBlocks) {
  std::string words = SpeedWords(speed);
  if (slowedBlocks > 0) {
    words += "; " + SpeedWords(slow) + " while retrying " + std::to_string(slowedBlocks) +
             " block(s) after a failed read, " + SpeedWords(speed) + " again after each";
  }
  return words;
}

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

// Every frame of a secure rip is read with the overlap in one pass at least, so that a drive
// that slips the same way in both passes still shows it.
//
// The copy of a disc the databases know drops its overlap once the drive has been seen in place
// over its first frames (SecureRipOptions): what the database confirms needs no more, and on a drive
// with no cache every overlapped block costs a seek. A copy read so, or one that saw the drive
// slip, leaves the test pass its overlap. A test pass after a copy that compared every block
// and never saw a slip reads without it: it is compared with the copy frame by frame, so a slip
// of its own shows as a disagreement, which the re-reads settle. The control's tuning is back
// as it was when each pass is over.
class CopyPassTuning {
 public:
  CopyPassTuning(CPelorinCtrl& control, std::int32_t trustFrames)
      : control_(control), changed_(trustFrames > 0) {
    if (changed_) control_.SetOverlapTrustFrames(trustFrames);
  }
  CopyPassTuning(const CopyPassTuning&) = delete;
  CopyPassTuning& operator=(const CopyPassTuning&) = delete;
  ~CopyPassTuning() {
    if (changed_) control_.SetOverlapTrustFrames(ExtractionWorker::kOverlapAlways);
  }

 private:
  CPelorinCtrl& control_;
  bool changed_;
};

class TestPassTuning {
 public:
  TestPassTuning(CPelorinCtrl& control, bool overlapNeeded)
      : control_(control), mode_(control.GetJitterMode()), overlap_(control.GetJitterOverLap()), changed_(!overlapNeeded) {
    if (!changed_) return;
    control_.SetJitterMode(None);
    control_.SetJitterOverLap(0);
  }
  TestPassTuning(const TestPassTuning&) = delete;
  TestPassTuning& operator=(const TestPassTuning&) = delete;
  ~TestPassTuning() {
    if (!changed_) return;
    control_.SetJitterMode(mode_);
    control_.SetJitterOverLap(overlap_);
  }

 private:
  CPelorinCtrl& control_;
  eJitterMode mode_;
  std::int16_t overlap_;
  bool changed_;
};

// The database may confirm the copy, and a test pass reads every frame it does not.
bool MayConfirm(const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  return options.secure && (lookup.state == AccurateRipLookup::State::Found ||
                            (options.ctdb != nullptr && options.ctdb->lookup.state == ctdb::CtdbLookup::State::Found));
}

bool CopySawJitter(const RipSummary& summary) {
  for (const FileResult& file : summary.files) {
    if (file.progress && (file.progress->jitterDetected > 0 || file.progress->jitterErrors > 0)) return true;
  }
  return false;
}

}  // namespace

namespace {

Result<RipSummary> RunPasses(PelorinHost& host, const DiscLayout& disc, const RipPlan& plan,
                             const std::shared_ptr<RipOutput>& copy, RipObserver& observer,
                             const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  const std::int32_t blockFrames = host.Control().GetBlocks();
  const std::int16_t speed = options.limits.speed;
  SuspectBlocks copyBlocks(observer, blockFrames, false);
  const PassClock copyClock(ControlOf(host).OpenedDrive());
  auto copied = [&] {
    const CopyPassTuning tuning(ControlOf(host), MayConfirm(lookup, options) ? options.overlapTrustFrames : 0);
    return RunPlan(host, plan, copy, copyBlocks);
  }();
  if (!copied.Ok()) return copied;
  RipSummary& summary = *copied;
  const bool copyDroppedOverlap = ControlOf(host).OverlapDropped();
  std::string copyWords = PassSpeed(speed, options.limits.slowSpeed, copyBlocks.SlowedBlocks());
  if (copyDroppedOverlap) {
    copyWords += "; without the overlap after " + std::to_string(options.overlapTrustFrames) + " frames read in place";
  }
  summary.passes.push_back(copyClock.Since("copy", std::move(copyWords)));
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

  CDDrive* drive = ControlOf(host).OpenedDrive();
  if (drive == nullptr) return copied;
  StreamReader reader(*drive, plan.readOffset.samples,
                      {.frames = AudioFramesOf(disc), .overreads = plan.readOffset.overreads});
  reader.SetDriveCaches(options.driveCaches);
  if (!options.trustC2) reader.DistrustC2();
  const PassClock testClock(drive);
  // The copy read on past these frames to the end of the plan, so a drive that refuses to go away
  // holds later frames in its cache, not these: the test pass goes ahead either way.
  static_cast<void>(reader.KeepCacheOut(testPlan.files.front().start, testPlan.files.front().end));
  auto testOutput = std::make_shared<RipOutput>(testPlan, std::make_unique<DiscardingWriter>());
  SuspectBlocks testBlocks(observer, blockFrames, true);
  const auto testRun = [&] {
    const TestPassTuning tuning(ControlOf(host), copyDroppedOverlap || CopySawJitter(summary));
    return RunPlan(host, testPlan, testOutput, testBlocks);
  }();
  summary.passes.push_back(
      testClock.Since("test", PassSpeed(speed, options.limits.slowSpeed, testBlocks.SlowedBlocks())));
  bool rereading = false;
  const PassClock rereadClock(drive);
  int rereads = 0;
  int slowRereads = 0;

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
    rereads += settled.reads;
    slowRereads += settled.slowReads;
    file.secure.settled = settled.unresolved.empty() && !observer.StopRequested();
    if (settled.mended) {
      TakeChecksums(file, ChecksumsOfPcmFile(path, file.planned));
      Judge(file, disc, lookup);
    }
  }
  if (rereading) {
    std::string words = SpeedWords(speed);
    if (slowRereads > 0) {
      words += "; " + std::to_string(slowRereads) + " of " + std::to_string(rereads) + " read(s) at " +
               SpeedWords(options.limits.slowSpeed) + ", near a failed read or where reads kept disagreeing";
    }
    summary.passes.push_back(rereadClock.Since("re-reads", std::move(words)));
  }
  if (options.ctdb != nullptr && options.mendable && !observer.StopRequested()) MendFromCtdb(*options.ctdb, summary, disc, lookup);
  return copied;
}

// A track the database knows but does not confirm is searched for at other offsets, when its
// file can be read back.
void LookForOtherPressings(PelorinHost& host, RipSummary& summary, const DiscLayout& disc, const RipPlan& plan,
                           const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  CDDrive* drive = ControlOf(host).OpenedDrive();
  if (drive == nullptr || !options.mendable) return;
  StreamReader reader(*drive, plan.readOffset.samples,
                      {.frames = AudioFramesOf(disc), .overreads = plan.readOffset.overreads});
  reader.SetDriveCaches(options.driveCaches);
  const PassClock clock(drive);
  bool searched = false;
  for (FileResult& file : summary.files) {
    if (file.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate && !file.writtenAs.empty()) {
      LookForOtherPressings(file, disc, lookup, reader);
      searched = true;
    }
  }
  if (searched) summary.passes.push_back(clock.Since("other pressings", SpeedWords(options.limits.speed)));
}

}  // namespace

std::string SpeedWords(std::int16_t multiplier) {
  return multiplier <= 0 ? std::string("the drive's own") : std::to_string(multiplier) + "x";
}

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
