#include "ripper/secure_rip.h"

#include <utility>

#include "ripper/accurate_rip_verdict.h"
#include "ripper/discarding_writer.h"
#include "ripper/disputed_frames.h"
#include "ripper/pcm_file.h"
#include "ripper/rip_run.h"
#include "ripper/stream_reader.h"
#include "ripper/track_checksums.h"

namespace pelorin::ripper {
namespace {

// The track's place among the disc's audio tracks, as the database counts them; -1 for none.
int AudioIndex(const DiscLayout& disc, int number) {
  int index = 0;
  for (const TrackEntry& track : disc.tracks) {
    if (!track.audio) continue;
    if (track.number == number) return index;
    ++index;
  }
  return -1;
}

void Judge(FileResult& file, const DiscLayout& disc, const AccurateRipLookup& lookup) {
  const int index = file.planned.wholeTrack ? AudioIndex(disc, file.planned.number) : -1;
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

// Tells whoever watches the rip that a pass other than the copy reads the disc now.
class TestPassObserver final : public RipObserver {
 public:
  explicit TestPassObserver(RipObserver& inner) : inner_(inner) {}
  void RunStarted() override { inner_.PassStarted(RipPass::Test); }
  void FileStarted(const FileProgress& file) override { inner_.FileStarted(file); }
  void Status(std::int32_t status, std::int32_t frame, const FileProgress* file) override {
    inner_.Status(status, frame, file);
  }
  void FileEnded() override { inner_.FileEnded(); }
  void RunEnded() override {}
  bool StopRequested() override { return inner_.StopRequested(); }

 private:
  RipObserver& inner_;
};

}  // namespace

Parsed<RipSummary> RunSecureRip(PelorinHost& host, const DiscLayout& disc, const RipPlan& plan,
                                const std::shared_ptr<RipOutput>& copy, RipObserver& observer,
                                const AccurateRipLookup& lookup, const SecureRipOptions& options) {
  auto copied = RunPlan(host, plan, copy, observer);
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
  if (!options.secure || summary.runFailure || observer.StopRequested()) return copied;

  // What the database confirms needs nothing more; what it cannot is read a second time.
  RipPlan testPlan{.files = {}, .cueSheet = plan.cueSheet};
  std::vector<std::size_t> tested;
  for (std::size_t i = 0; i < summary.files.size(); ++i) {
    const FileResult& file = summary.files[i];
    if (!file.Complete() || file.accurateRip.kind == AccurateRipVerdict::Kind::Accurate) continue;
    testPlan.files.push_back(plan.files[i]);
    tested.push_back(i);
  }
  if (tested.empty()) return copied;

  CDDrive* drive = host.Control().OpenedDrive();
  if (drive == nullptr) return copied;
  StreamReader reader(*drive, options.offset, disc.leadOut, options.overreads);
  reader.KeepCacheOut(testPlan.files.front().start, testPlan.files.front().end);
  auto testOutput = std::make_shared<RipOutput>(testPlan, std::make_unique<DiscardingWriter>());
  TestPassObserver testObserver(observer);
  const auto testRun = RunPlan(host, testPlan, testOutput, testObserver);
  bool rereading = false;

  for (std::size_t j = 0; j < tested.size(); ++j) {
    if (!testRun.Ok() || observer.StopRequested()) break;
    FileResult& file = summary.files[tested[j]];
    const TrackChecksums& test = testOutput->Checksums(j);
    file.secure.tested = true;
    file.secure.testCrc32 = test.Crc();
    const auto disputed = DisputedFrames(copy->Checksums(tested[j]).FrameCrcs(), test.FrameCrcs());
    if (disputed.empty()) continue;
    if (!std::exchange(rereading, true)) observer.PassStarted(RipPass::Reread);
    const std::string path = WrittenPath(file);
    const RereadOutcome settled =
        SettleDisputes(reader, file.planned, path, disputed, options.limits, [&observer] { return observer.StopRequested(); });
    file.secure.reread = settled.reread;
    file.secure.unresolved = settled.unresolved;
    if (settled.mended) {
      TakeChecksums(file, ChecksumsOfPcmFile(path, file.planned));
      Judge(file, disc, lookup);
    }
  }
  return copied;
}

}  // namespace pelorin::ripper
