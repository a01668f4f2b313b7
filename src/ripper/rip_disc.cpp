

#include "control/pelorin_ctrl.h"
#include "control/pelorin_host.h"
#include "drive/cd_drive.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/coverart/cover_art.h"
#include "ripper/disc/disc_pregaps.h"
#include "ripper/disc/disc_texts.h"
#include "ripper/disc/q_trail.h"
#include "ripper/drive_analyze.h"
#include "ripper/musicbrainz/disc_tags_lookup.h"
#include "ripper/offset/offset_choice.h"
#include "ripper/offset/overread_probe.h"
#include "ripper/output/atomic_file.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/folder_claim.h"
#include "ripper/output/other_formats.h"
#include "ripper/output/rip_folder.h"
#include "ripper/output/rip_output.h"
#include "ripper/output/verdict_tags.h"
#include "ripper/record/rip_records.h"
#include "ripper/record/rip_setup.h"
#include "ripper/rip_disc.h"
#include "ripper/secure/secure_rip.h"
#include "ripper/secure/stream_reader.h"
#include <algorithm>

namespace pelorin::ripper {
namespace {

// Whether the drive overreads: asked of the drive with one read, only when a file of the rip
// would be read differently either way.
bool ProbeOverreads(CPelorinCtrl& control, const DiscLayout& disc, const RipPlan& plan) {
  if (control.OpenedDrive() == nullptr) return false;
  const std::int32_t offset = plan.readOffset.samples;
  const FrameRange edges = AudioFramesOf(disc);
  for (const PlannedFile& file : plan.files) {
    if (OverreadMatters({file.start, file.end}, offset, edges)) {
      return DriveOverreads(*control.OpenedDrive(), offset, edges);
    }
  }
  return false;
}

template <class T>
RipDiscOutcome Refused(RipDiscFailure::Kind kind, const Result<T>& failed) {
  const RipDiscFailure failure{.kind = kind, .field = failed.FailedField(), .message = failed.Error()};
  return {.failure = failure, .done = {}};
}

// The speed the rip reads at: the one asked for, else 0, the drive's highest. (What a drive's
// page calls its current speed may be a cap below what it reads at: asking for that again
// after a retry would slow the rest of the rip.)
std::int16_t RipSpeed(const RipTuning& tuning) { return tuning.speed.value_or(std::int16_t{0}); }

// The control's tuning from the request; what is not given stays as the control has it, except
// that every block's overlap is compared unless the rip is a burst: the control's own defaults
// compare nothing, and a drive that slips would give a wrong file that looks complete.
Result<Done> ApplyTuning(CPelorinCtrl& control, const RipTuning& tuning) {
  const std::int16_t blocks = tuning.blocks.value_or(static_cast<std::int16_t>(kMaxBlocks));
  control.SetJitterMode(tuning.burst ? None : tuning.jitterMode.value_or(Always));
  control.SetJitterOverLap(tuning.burst ? std::int16_t{0}
                                        : tuning.overlap.value_or(std::min<std::int16_t>(kDefaultOverlap, blocks - 1)));
  if (tuning.blocks) {
    if (auto set = control.PutBlocks(*tuning.blocks); !set.HasValue()) {
      return Result<Done>::Fail(RequestField::Blocks, "blocks: " + set.Error().description);
    }
  }
  if (tuning.retries) control.SetReadRetries(*tuning.retries);
  if (tuning.speed && !control.SetReadSpeed(*tuning.speed)) {
    return Result<Done>::Fail(RequestField::Speed, "speed " + std::to_string(*tuning.speed) + ": the drive refused it");
  }
  // A failed read slows the drive for the block it retries, to the speed re-reads slow to; the
  // rest of the rip reads at the speed it had, rather than the whole of it at 1x.
  const std::int16_t speed = RipSpeed(tuning);
  const std::int16_t slow = RereadLimits{}.slowSpeed;
  control.SetRetrySpeed(speed > 0 ? std::min(slow, speed) : slow);
  control.SetSpeedAfterRetries(speed);
  // The block's first retries go at speed: a drive often reads at once what it failed once, and
  // a block that goes on failing is re-read at the slow speed after the pass.
  control.SetFastRetries(kFastRetries);
  return Done{};
}

// Frames before the first track hold a hidden track or silence; either way the user may want
// them, and only a rip that asks for track 0 takes them.
std::string HiddenTrackNotice(const DiscLayout& disc, const RipPlan& plan, const ChoiceWords& words) {
  if (disc.tracks.empty() || !disc.tracks.front().audio || disc.tracks.front().start <= 0) return {};
  for (const auto& file : plan.files) {
    if (file.hiddenTrack || file.start < disc.tracks.front().start) return {};
  }
  const TrackEntry& first = disc.tracks.front();
  return "the disc has " + std::to_string(first.start) + " frames before track " + std::to_string(first.number) +
         " (a hidden track, or silence); '" + words.hiddenTrack + "' rips them as track 0";
}

// Why a rip whose files are all in place still does not prove its audio: tracks the database
// knows but whose checksums it does not hold. Empty when there are none.
std::string Unproven(const RipSummary& summary) {
  // The second database vouches for the whole disc's audio, whatever pressing the first one knows.
  if (summary.ctdb.kind == CtdbResult::Kind::Accurate) return {};
  std::size_t count = 0;
  std::size_t accurate = 0;
  for (const auto& file : summary.files) {
    count += file.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate ? 1 : 0;
    accurate += file.accurateRip.kind == AccurateRipVerdict::Kind::Accurate ? 1 : 0;
  }
  if (std::string why = NotConfirmedText(count, summary.files.size()); !why.empty()) return why;
  return CtdbUnprovenText(summary.ctdb, accurate == summary.files.size());
}

RipVerdict Judge(const RipSummary& summary, const std::string& unwritten, const std::string& writeError,
                 bool stopped, std::size_t otherFormats) {
  // The reason a file of the rip could not be written usually explains the records too.
  if (!unwritten.empty()) {
    return {RipVerdict::Kind::RecordsUnwritten, unwritten + (writeError.empty() ? "" : " (" + writeError + ")")};
  }
  // A track missing in a format asked for is not done with, however well it was read.
  std::size_t made = 0;
  for (const auto& file : summary.files) {
    for (const OtherFormatFile& other : file.otherFormats) made += other.made ? 1 : 0;
  }
  const std::size_t asked = otherFormats * summary.files.size();
  if (AllDelivered(summary) && made < asked) {
    return {RipVerdict::Kind::Incomplete, std::string(stopped ? "interrupted: " : "") + std::to_string(asked - made) +
                                              " of " + std::to_string(asked) + " files in the further formats not made"};
  }
  if (AllDelivered(summary)) {
    std::string unproven = Unproven(summary);
    return {unproven.empty() ? RipVerdict::Kind::Proven : RipVerdict::Kind::Unproven, std::move(unproven)};
  }
  std::size_t incomplete = 0;
  for (const auto& file : summary.files) incomplete += Delivered(file) ? 0 : 1;
  std::string why = std::string(stopped ? "interrupted: " : "") + std::to_string(incomplete) + " of " +
                    std::to_string(summary.files.size()) + " files failed or are incomplete";
  if (!writeError.empty()) why += " (" + writeError + ")";
  return {RipVerdict::Kind::Incomplete, std::move(why)};
}

// The release's front cover, asked for once the release is known; nothing about it stops the rip.
CoverArt AskForCover(const DiscTags& tags, bool offline, const ChoiceWords& words, const std::string& version) {
  if (offline) return {.image = nullptr, .status = "not asked (" + words.offline + ")"};
  if (tags.musicBrainzReleaseId.empty()) {
    return {.image = nullptr, .status = "not asked: no MusicBrainz release names the disc"};
  }
  return FetchFrontCover(tags.musicBrainzReleaseId, version);
}

// Beside the files, made as every record of the rip is: whole under its name, or not at all.
std::string SaveCover(const CoverArt& cover, const std::filesystem::path& folder) {
  if (!cover.image) return cover.status;
  const std::string_view bytes(reinterpret_cast<const char*>(cover.image->bytes.data()), cover.image->bytes.size());
  const auto written = WriteFileAtomically(folder / CoverFileName(*cover.image), bytes);
  if (!written.Ok()) return cover.status + "; " + written.Error();
  return cover.status + "; saved as " + CoverFileName(*cover.image).string();
}

// The drive hands `trail` the Q of every frame it reads while this lives.
class QListening {
 public:
  QListening(CDDrive* drive, QTrail& trail) : drive_(drive) {
    if (drive_ != nullptr) drive_->ListenForQ(&trail);
  }
  ~QListening() {
    if (drive_ != nullptr) drive_->ListenForQ(nullptr);
  }
  QListening(const QListening&) = delete;
  QListening& operator=(const QListening&) = delete;

 private:
  CDDrive* drive_;
};

// How the sub-channel was read, for the log.
std::string SubchannelSource(QWithAudio form, const QTrail& trail, const DiscPregaps& pregaps) {
  const std::string reads = std::to_string(pregaps.reads) + " single-frame read" + (pregaps.reads == 1 ? "" : "s");
  const std::string words = form == QWithAudio::RawPw ? "raw P-W" : "formatted Q";
  if (pregaps.withAudio) {
    return "with the audio (READ CD, " + words + "), " +
           (pregaps.reads == 0 ? "no read of its own" : reads + " where the rip read no audio");
  }
  if (trail.SeenFrames() > 0) {
    return reads + " after the audio: the Q the drive gave with it failed its check in " +
           std::to_string(trail.DamagedFrames()) + " of " + std::to_string(trail.SeenFrames()) + " frames";
  }
  return reads + " after the audio: the drive gives none with it";
}

}  // namespace

RipDiscOutcome RipDisc(CPelorinCtrl& control, PelorinHost& host, const DiscLayout& disc, const RipDiscRequest& asked,
                       RipDiscObserver& observer) {
  using Kind = RipDiscFailure::Kind;
  const Warn warn = [&observer](const std::string& text) { observer.Warning(text); };
  const std::string version = control.GetVersion();
  CDDrive::CommandTime ripStart{};
  if (CDDrive* drive = control.OpenedDrive(); drive != nullptr) ripStart = drive->CommandTimeSoFar();
  ReadOffsetChoice offset = ChooseOffset(control, asked.offset, warn);
  // The names depend on what is known of the disc, so it is asked before anything is planned.
  const auto tags = LookUpDiscTags(disc, ReadDiscTexts(*control.OpenedDrive(), disc), asked.offline, asked.release,
                                   version, asked.words);
  if (!tags.Ok()) return Refused(Kind::Request, tags);
  RipRequest request = asked.files;
  request.tags = tags->tags;
  // Several formats: each in a folder of its own, the name's folders inside it.
  if (!request.alsoFormats.empty()) {
    auto inFolder = NamePattern::Parse(std::string(FormatFolder(request.format)) + "/" + request.name.Text(), asked.words);
    if (!inFolder.Ok()) return Refused(Kind::Request, inFolder);
    request.name = *inFolder;
  }
  auto plan = PlanRip(disc, request, offset);
  if (!plan.Ok()) return Refused(Kind::Request, plan);
  // Reads past the disc's edges loosen what the plan asks of the drive, never tighten it.
  if (ProbeOverreads(control, disc, *plan)) {
    offset.overreads = true;
    plan = PlaceReads(std::move(*plan), disc, offset);
    if (!plan.Ok()) return Refused(Kind::Request, plan);
  }
  if (asked.offset) RememberOffset(OpenDriveModel(control), *asked.offset, warn);

  if (const auto tuned = ApplyTuning(control, asked.tuning); !tuned.Ok()) return Refused(Kind::Run, tuned);
  // The folder is this rip's before anything is made in it, even storage taken ahead, and stays
  // so until the last record is written.
  if (!request.alsoFormats.empty()) SheetsInFormatFolder(*plan, request.format);
  const std::vector<OtherFormatPlan> others = PlanOtherFormats(*plan, request.format, request.alsoFormats);
  std::vector<std::filesystem::path> subfolders = PlannedSubfolders(*plan);
  for (const OtherFormatPlan& other : others) {
    for (std::filesystem::path& folder : PlannedSubfolders(other.plan)) {
      if (std::find(subfolders.begin(), subfolders.end(), folder) == subfolders.end()) {
        subfolders.push_back(std::move(folder));
      }
    }
  }
  const FolderClaim claim = ClaimFolder(plan->folder, subfolders);
  if (claim.state != FolderClaim::State::Held) {
    const RipDiscFailure failure{.kind = claim.state == FolderClaim::State::InUse ? Kind::FolderInUse : Kind::Request,
                                 .field = RequestField::Folder,
                                 .message = claim.error};
    return {.failure = failure, .done = {}};
  }
  if (std::string removed = LeftoversNotice(claim.removed); !removed.empty()) observer.Warning(removed);
  const CoverArt cover = AskForCover(request.tags, asked.offline, asked.words, version);
  const TagStyle style{.id3 = asked.tagging.id3v23 ? Id3Version::V23 : Id3Version::V24,
                       .embedded = asked.tagging.embedCover ? cover.image : nullptr};
  const auto output = RipOutput::Create(*plan, request.format, style);
  if (const auto folder = PrepareFolder(*plan); !folder.Ok()) return Refused(Kind::Request, folder);

  std::vector<std::string> notices;
  if (!tags->notice.empty()) notices.push_back(tags->notice);
  if (std::string hidden = HiddenTrackNotice(disc, *plan, asked.words); !hidden.empty()) {
    notices.push_back(std::move(hidden));
  }
  observer.Starting(tags->status, notices);

  RipSetup setup;
  // Asked once before the rip, so that its verdicts can decide which tracks need a second pass.
  const AccurateRipLookup lookup =
      AskAccurateRip(disc, asked.offline ? std::optional<std::string>(asked.words.offline) : std::nullopt, version,
                     setup.accurateRipId, setup.accurateRipLookup);
  const CtdbContext ctdb = AskCtdb(disc, asked.offline, asked.words.offline, version);
  SecureRipOptions secure{.secure = !asked.singlePass && !asked.tuning.burst,
                          .mendable = request.format != AudioFormat::Mp3,
                          .limits = {},
                          .driveCaches = true,
                          .trustC2 = true,
                          .ctdb = &ctdb,
                          .beforeCommit = {}};
  secure.limits.speed = RipSpeed(asked.tuning);
  // What drive analyze found of the model: no reads to push out a cache it does not have, and no
  // C2 pointers asked of a drive whose pointers were seen to be wrong.
  const DriveTraits traits = RememberedTraitsOf(OpenDriveModel(control), warn);
  secure.driveCaches = traits.cache != DriveTraits::Cache::None;
  secure.trustC2 = traits.c2 != DriveTraits::C2::Wrong;
  // The passes' reads bring each frame's Q along where the drive can, so that what the
  // sub-channel says of the disc costs it no read of its own.
  QTrail trail(disc.leadOut);
  // The pregaps, indexes, catalogue number and ISRCs from the Q sub-channel: from what came with
  // the audio where the drive gave it, else a few score reads a track, once the audio is read so
  // that they cannot change how the rip reads it. The files take them, and the verdicts, before
  // they are flushed and take their names.
  DiscPregaps pregaps;
  DiscTags found;  // what the sub-channel adds to what the names and tags had
  secure.beforeCommit = [&](RipSummary& passed) {
    if (CDDrive* drive = control.OpenedDrive(); drive != nullptr && !observer.StopRequested()) {
      drive->ListenForQ(nullptr);  // the trail is complete: the search's own reads are not the passes'
      pregaps = FindDiscPregaps(DriveQReader(*drive), disc, &trail, DriveQRunReader(*drive));
      pregaps.source = SubchannelSource(drive->QWithAudioForm(), trail, pregaps);
      if (request.tags.catalog.empty()) request.tags.catalog = found.catalog = pregaps.catalog;
      for (const auto& [number, isrc] : pregaps.isrcs) {
        if (request.tags.tracks[number].isrc.empty()) request.tags.tracks[number].isrc = found.tracks[number].isrc = isrc;
      }
      passed.codes = pregaps;
    }
    if (const auto tagged = TagVerdicts(passed, found, request.format, style); !tagged.Ok()) observer.Notice(tagged.Error());
  };
  const auto ran = [&] {
    const QListening listening(control.OpenedDrive(), trail);
    return RunSecureRip(host, disc, *plan, output, observer, lookup, secure);
  }();
  if (!ran.Ok()) return Refused(Kind::Run, ran);
  RipDone done{.summary = *ran, .verdict = {}};
  RipSummary& summary = done.summary;
  // The further formats are made from the settled files, mends and all, before the log names them.
  const std::vector<RipSummary> made = others.empty() || observer.StopRequested()
                                           ? std::vector<RipSummary>()
                                           : WriteOtherFormats(others, request.tags, style, summary);
  summary.setup = setup;
  summary.ctdb.id = ctdb.toc ? ctdb.toc->id : std::string();
  summary.ctdb.lookup = LookupWords(ctdb.lookup);
  summary.setup.secure = secure.secure;
  if (secure.secure) summary.setup.cache = StreamReader::CacheHandling(secure.driveCaches);
  DescribeSetup(control, disc, asked.tuning.speed.value_or(0), summary.setup);
  summary.setup.readOffset = plan->readOffset;
  summary.setup.musicBrainzLookup = tags->status;
  summary.setup.musicBrainzReleaseId = request.tags.musicBrainzReleaseId;
  if (!cover.status.empty()) summary.setup.coverArt = SaveCover(cover, plan->cueSheet.parent_path());
  if (CDDrive* drive = control.OpenedDrive(); drive != nullptr) {
    const CDDrive::CommandTime now = drive->CommandTimeSoFar();
    summary.driveTime = {.what = "rip",
                         .seconds = now.seconds - ripStart.seconds,
                         .commands = now.commands - ripStart.commands,
                         .audioFrames = now.audioFrames - ripStart.audioFrames,
                         .speed = SpeedWords(secure.limits.speed)};
  }
  const RipLogHeader header{.program = "pelorin " + version, .date = {}, .givenOffset = asked.words.givenOffset};
  auto recorded = WriteRecords(*plan, disc, request, pregaps, header, summary);
  for (std::size_t i = 0; i < made.size(); ++i) {
    RipSummary sheets = made[i];
    const auto written = WriteSheets(others[i].plan, others[i].format, request, pregaps, sheets);
    if (!written.Ok() && recorded.Ok()) recorded = written;
  }
  done.verdict = Judge(summary, recorded.Ok() ? std::string() : recorded.Error(), output->LastError(),
                       observer.StopRequested(), others.size());
  return {.failure = std::nullopt, .done = std::move(done)};
}

}  // namespace pelorin::ripper
