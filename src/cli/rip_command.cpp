// pelorin rip: the command line's request planned, checked and run by the ripper, with its
// progress and its summary shown.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "cli/commands.h"
#include "cli/disc_tags_lookup.h"
#include "cli/drive_session.h"
#include "cli/interrupt.h"
#include "cli/offset_choice.h"
#include "cli/output.h"
#include "cli/rip_display.h"
#include "cli/rip_report.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/disc/disc_pregaps.h"
#include "ripper/disc/disc_texts.h"
#include "ripper/output/atomic_file.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/flac_writer.h"
#include "ripper/output/rip_folder.h"
#include "ripper/output/rip_output.h"
#include "ripper/record/cue_writer.h"
#include "ripper/record/log_checksum.h"
#include "ripper/record/playlist.h"
#include "ripper/record/rip_log.h"
#include "ripper/record/rip_setup.h"
#include "ripper/rip_run.h"
#include "ripper/secure/secure_rip.h"
#include "ripper/secure/stream_reader.h"

namespace pelorin::cli {
namespace {

// The control's tuning from the command line; what is not given stays as the control has it,
// except that every block's overlap is compared unless --burst says otherwise: the control's
// own defaults compare nothing, and a drive that slips would give a wrong file that looks
// complete.
std::string ApplyTuning(CPelorinCtrl& control, const RipTuning& tuning) {
  const std::int16_t blocks = tuning.blocks.value_or(static_cast<std::int16_t>(kMaxBlocks));
  control.SetJitterMode(tuning.burst ? None : tuning.jitterMode.value_or(Always));
  control.SetJitterOverLap(tuning.burst ? std::int16_t{0}
                                        : tuning.overlap.value_or(std::min<std::int16_t>(kDefaultOverlap, blocks - 1)));
  if (tuning.blocks) {
    if (auto set = control.SetBlocks(*tuning.blocks); !set.HasValue()) return "--blocks: " + set.Error().description;
  }
  if (tuning.retries) control.SetReadRetries(*tuning.retries);
  if (tuning.speed && !control.SetReadSpeed(*tuning.speed)) {
    return "--speed " + std::to_string(*tuning.speed) + ": the drive refused it";
  }
  return {};
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
  return text;
}

// The rip's record beside its files, once the files stand where they will stay: the cue sheet of
// the files in place and the sealed log, each whole or not at all. Empty, or why not.
std::string WriteRecords(const ripper::RipPlan& plan, const ripper::DiscLayout& disc, const ripper::RipRequest& request,
                         const ripper::DiscPregaps& pregaps, const std::string& program, ripper::RipSummary& summary) {
  std::string problems;
  const auto cue = ripper::WriteFileAtomically(
      plan.cueSheet,
      ripper::CueSheetText(summary, request.format, {.tags = &request.tags, .pregapStarts = pregaps.starts}));
  summary.cueSheet = cue.Ok() ? cue->string() : std::string();
  if (!cue.Ok()) problems = cue.Error();
  const auto playlist = ripper::WriteFileAtomically(plan.cueSheet.parent_path() / ripper::kPlaylistName,
                                                    ripper::PlaylistText(summary, request.tags));
  if (!playlist.Ok()) problems += (problems.empty() ? "" : "; ") + playlist.Error();
  // The log names the sheet only once the sheet is there.
  const std::filesystem::path logPath = plan.cueSheet.parent_path() / ripper::kRipLogName;
  const std::string text = ripper::RipLogText(summary, disc, {.program = program, .date = UtcNow()});
  const auto log = ripper::WriteFileAtomically(logPath, ripper::SealLog(text));
  summary.log = log.Ok() ? log->string() : std::string();
  if (!log.Ok()) problems += (problems.empty() ? "" : "; ") + log.Error();
  return problems;
}

// What the database said of each FLAC file and the rip's checksums, known only once the rip is
// over: added to the tags of the files that took their names, in the room their writer left.
// The sub-channel's codes go there too when the tags the files were written with had none.
std::string TagVerdicts(const ripper::RipSummary& summary, const ripper::DiscTags& found) {
  std::string problems;
  for (const auto& file : summary.files) {
    if (file.place.kind != ripper::FilePlace::Kind::Final || !file.planned.OfATrack()) continue;
    ripper::Comments comments;
    if (const ripper::TrackTags* track = found.Track(file.planned.number); track != nullptr && !track->isrc.empty()) {
      comments.emplace_back("ISRC", track->isrc);
    }
    if (!found.catalog.empty()) comments.emplace_back("BARCODE", found.catalog);
    comments.emplace_back("ACCURATERIPRESULT", ripper::VerdictText(file.accurateRip));
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", file.crc32);
    comments.emplace_back("CRC32", crc);
    const std::string why = ripper::AddFlacComments(file.writtenAs, comments);
    if (!why.empty()) problems += (problems.empty() ? "" : "; ") + why;
  }
  return problems;
}

// Frames before the first track hold a hidden track or silence; either way the user may want
// them, and only a rip that asks for track 0 takes them.
std::string HiddenTrackNotice(const ripper::DiscLayout& disc, const ripper::RipPlan& plan) {
  if (disc.tracks.empty() || !disc.tracks.front().audio || disc.tracks.front().start <= 0) return {};
  for (const auto& file : plan.files) {
    if (file.hiddenTrack || file.start < disc.tracks.front().start) return {};
  }
  const ripper::TrackEntry& first = disc.tracks.front();
  return "the disc has " + std::to_string(first.start) + " frames before track " + std::to_string(first.number) +
         " (a hidden track, or silence); '-t 0-' rips them as track 0";
}

// The database's answer for the disc, asked once before the rip so that its verdicts can decide
// which tracks need a second pass. Fills the setup's identifier and the look-up's outcome.
ripper::AccurateRipLookup LookUp(const ripper::DiscLayout& disc, bool offline, const std::string& version,
                                 ripper::RipSetup& setup) {
  using State = ripper::AccurateRipLookup::State;
  ripper::AccurateRipLookup lookup;
  const auto id = ripper::AccurateRipDiscIdOf(disc);
  if (!id) {
    lookup.reason = "the disc has no audio track";
  } else if (offline) {
    setup.accurateRipId = id->Path();
    lookup.reason = "offline (--offline)";
  } else {
    setup.accurateRipId = id->Path();
    ripper::HttpOptions options;
    options.userAgent = "pelorin/" + version;
    lookup = ripper::LookUpAccurateRip(*id, options);
  }
  setup.accurateRipLookup = lookup.state == State::Found           ? "found"
                            : lookup.state == State::NotInDatabase ? "not in the database"
                                                                   : "not verified: " + lookup.reason;
  return lookup;
}

// Why a rip whose files are all in place still does not prove its audio: tracks the database
// knows but whose checksums it does not hold. Empty when there are none.
std::string Unproven(const ripper::RipSummary& summary) {
  std::size_t count = 0;
  for (const auto& file : summary.files) {
    count += file.accurateRip.kind == ripper::AccurateRipVerdict::Kind::NotAccurate ? 1 : 0;
  }
  if (count == 0) return {};
  return std::to_string(count) + " of " + std::to_string(summary.files.size()) +
         " tracks do not match the AccurateRip database (another pressing, or damage that reads the same "
         "every time)";
}

}  // namespace

ExitStatus RunRip(const CommandLine& line) {
  auto opened = OpenSession(line, true);
  if (!opened.session) return opened.failure;
  DriveSession& session = *opened.session;
  CPelorinCtrl& control = session.Control();
  const auto disc = ReadDisc(session);
  if (!disc) return ExitStatus::NoDisc;
  const OffsetChoice offset = ChooseOffset(control, line.offset);
  ripper::RipRequest request = WithOffset(control, *disc, line.rip, offset.offset);
  // The names depend on what is known of the disc, so it is asked before anything is planned.
  const auto tags =
      LookUpDiscTags(*disc, ripper::ReadDiscTexts(*control.OpenedDrive(), *disc), line, control.GetVersion());
  if (!tags.Ok()) return Fail(ExitStatus::Usage, tags.Error());
  request.tags = tags->tags;
  const auto plan = ripper::PlanRip(*disc, request);
  if (!plan.Ok()) return Fail(ExitStatus::Usage, plan.Error());
  if (line.offset) RememberOffset(OpenDriveModel(control), *line.offset);

  const auto output = ripper::RipOutput::Create(*plan, line.rip.format);
  if (std::string why = ApplyTuning(control, line.tuning); !why.empty()) return Fail(ExitStatus::Failed, why);

  std::string error;
  if (!ripper::PrepareFolder(*plan, error)) return Fail(ExitStatus::Usage, error);

  const bool jsonOut = line.events || line.json;
  if (!jsonOut) WriteOut("MusicBrainz: " + tags->status + "\n");
  if (!tags->notice.empty()) Notice(tags->notice);
  if (const std::string hidden = HiddenTrackNotice(*disc, *plan); !hidden.empty()) Notice(hidden);
  std::optional<ProgressBar> progress;
  if (!jsonOut) progress.emplace(StandardOutputIsTerminal());
  WatchForInterrupt();
  RipDisplay display(line.events, std::move(progress));
  ripper::RipSetup setup;
  const ripper::AccurateRipLookup lookup = LookUp(*disc, line.offline, control.GetVersion(), setup);
  const ripper::SecureRipOptions secure{.secure = !line.singlePass && !line.tuning.burst,
                                        .offset = offset.offset,
                                        .overreads = request.overreads,
                                        .mendable = line.rip.format != ripper::AudioFormat::Mp3,
                                        .limits = {}};
  const auto ran = ripper::RunSecureRip(*session.host, *disc, *plan, output, display, lookup, secure);
  if (!ran.Ok()) return Fail(ExitStatus::Failed, ran.Error());
  ripper::RipSummary summary = *ran;
  summary.setup = setup;
  summary.setup.secure = secure.secure;
  if (secure.secure) summary.setup.cache = ripper::StreamReader::CacheHandling();
  ripper::DescribeSetup(control, *disc, line.tuning.speed.value_or(0), summary.setup);
  summary.setup.offset = offset.offset;
  summary.setup.offsetSource = offset.source;
  summary.setup.overreads = request.overreads;
  summary.setup.musicBrainzLookup = tags->status;
  summary.setup.musicBrainzReleaseId = request.tags.musicBrainzReleaseId;
  // The pregaps, the catalogue number and the ISRCs from the Q sub-channel: a few score reads a
  // track, once the audio is read so that they cannot change how the rip reads it.
  ripper::DiscPregaps pregaps;
  ripper::DiscTags found;  // what the sub-channel adds to what the names and tags had
  if (CDDrive* drive = control.OpenedDrive(); drive != nullptr && !Interrupted()) {
    pregaps = ripper::FindDiscPregaps(ripper::DriveQReader(*drive), *disc);
    if (request.tags.catalog.empty()) request.tags.catalog = found.catalog = pregaps.catalog;
    for (const auto& [number, isrc] : pregaps.isrcs) {
      if (request.tags.tracks[number].isrc.empty()) request.tags.tracks[number].isrc = found.tracks[number].isrc = isrc;
    }
    summary.codes = pregaps;
  }
  const std::string untagged =
      line.rip.format == ripper::AudioFormat::Flac ? TagVerdicts(summary, found) : std::string();
  if (!untagged.empty()) Notice(untagged);
  const std::string unwritten =
      WriteRecords(*plan, *disc, request, pregaps, "pelorin " + control.GetVersion(), summary);

  WriteOut(jsonOut ? SummaryJson(summary, &*disc) + "\n" : SummaryText(summary));
  // The reason a file of the rip could not be written usually explains the records too.
  const std::string& writeError = output->LastError();
  if (!unwritten.empty()) {
    return Fail(ExitStatus::Failed, unwritten + (writeError.empty() ? "" : " (" + writeError + ")"));
  }
  if (ripper::AllDelivered(summary)) {
    const std::string unproven = Unproven(summary);
    return unproven.empty() ? ExitStatus::Success : Fail(ExitStatus::Incomplete, unproven);
  }
  std::size_t incomplete = 0;
  for (const auto& file : summary.files) incomplete += ripper::Delivered(file) ? 0 : 1;
  std::string message = std::string(Interrupted() ? "interrupted: " : "") + std::to_string(incomplete) + " of " +
                        std::to_string(summary.files.size()) + " files failed or are incomplete";
  if (!writeError.empty()) message += " (" + writeError + ")";
  return Fail(ExitStatus::Incomplete, message);
}

}  // namespace pelorin::cli
