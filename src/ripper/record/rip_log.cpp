#include "ripper/record/rip_log.h"

#include <cstdio>
#include <vector>

#include "drive/frame_math.h"
#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/output/file_commit.h"
#include "ripper/record/extract_status_name.h"
#include "ripper/record/file_problem.h"
#include "ripper/secure/disputed_frames.h"

namespace pelorin::ripper {
namespace {

constexpr std::size_t kLabelWidth = 18;
constexpr double kFullScale = 32768.0;

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// "  Label:" padded so that every value of a section starts in the same column.
void Line(std::string& text, std::string_view label, const std::string& value) {
  std::string start = "  " + std::string(label) + ":";
  if (start.size() < kLabelWidth) start.resize(kLabelWidth, ' ');
  text += start + " " + value + "\n";
}

void Line(std::vector<LogFact>& facts, std::string_view label, std::string value) {
  facts.push_back({std::string(label), std::move(value)});
}

std::string Frame(std::int32_t frame) { return std::to_string(frame) + " (" + FormatMSF(frame) + ")"; }

// The first positions of a kind of failure, and how many more there were.
std::string Positions(int count, const std::vector<std::int32_t>& frames, std::string_view what) {
  if (count == 0) return "none";
  std::string text = std::to_string(count) + ", " + std::string(what) + " ";
  for (std::size_t i = 0; i < frames.size(); ++i) text += (i == 0 ? "" : ", ") + Frame(frames[i]);
  if (static_cast<std::size_t>(count) > frames.size()) {
    text += ", and " + std::to_string(count - static_cast<int>(frames.size())) + " more";
  }
  return text;
}

std::string Offset(const RipSetup& setup, const RipLogHeader& header) {
  const std::int32_t offset = setup.readOffset.samples;
  const std::string source = setup.readOffset.source == OffsetSource::Given        ? header.givenOffset
                             : setup.readOffset.source == OffsetSource::Remembered ? "remembered for this drive model"
                                                                                   : "none";
  return (offset > 0 ? "+" : "") + std::to_string(offset) + " samples (" + source + ")";
}

void SetupSection(std::string& text, const RipSetup& setup, const RipLogHeader& header) {
  text += "Drive\n";
  Line(text, "Vendor", OrDash(setup.vendor));
  Line(text, "Product", OrDash(setup.product));
  Line(text, "Read offset", Offset(setup, header));
  Line(text, "Past the edges", setup.readOffset.overreads ? "read from the disc (the drive overreads)" : "silence");
  Line(text, "Cache", OrDash(setup.cache));
  text += "\nSettings\n";
  Line(text, "Secure passes", YesNo(setup.secure));
  Line(text, "Jitter mode", OrDash(setup.jitterMode));
  Line(text, "Overlap", std::to_string(setup.overlap) + " frame(s)");
  Line(text, "Blocks", std::to_string(setup.blocks) + " frame(s) a read");
  Line(text, "Retries", std::to_string(setup.retries) + " attempt(s) a block");
  Line(text, "Speed", setup.speed == 0 ? "the drive's own" : std::to_string(setup.speed) + "x");
}

// The table as the drive gave it, and what the sub-channel added: each pregap (the frames of
// index 0 before the track, before track 1 a hidden track's) and ISRC.
void TocSection(std::string& text, const DiscLayout& disc, const DiscCodes& codes) {
  text += "\nTable of contents\n";
  text += "  Track    Start   Length  Start     Length    Type   Pre-emphasis  Pregap    ISRC\n";
  for (const TrackEntry& track : disc.tracks) {
    const auto pregap = codes.starts.find(track.number);
    const std::string pregapText =
        pregap != codes.starts.end() && pregap->second < track.start ? FormatMSF(track.start - pregap->second) : "-";
    const auto isrc = codes.isrcs.find(track.number);
    char line[160];
    std::snprintf(line, sizeof line, "     %02d %8d %8d  %-8s  %-8s  %-5s  %-12s  %-8s  %s\n", track.number, track.start,
                  track.length, FormatMSF(track.start).c_str(), FormatMSF(track.length).c_str(),
                  track.audio ? "audio" : "data", YesNo(track.preEmphasis).c_str(), pregapText.c_str(),
                  isrc != codes.isrcs.end() ? isrc->second.c_str() : "-");
    text += line;
  }
  char line[64];
  std::snprintf(line, sizeof line, "  Lead-out %6d           %s\n", disc.leadOut, FormatMSF(disc.leadOut).c_str());
  text += line;
  for (const auto& [number, indexes] : codes.indexes) {
    const TrackEntry* track = disc.Find(number);
    for (const auto& [index, start] : indexes) {
      char label[32];
      std::snprintf(label, sizeof label, "Track %02d index %02d", number, index);
      Line(text, label,
           Frame(start) + (track != nullptr ? ", " + FormatMSF(start - track->start) + " into the track" : ""));
    }
  }
  if (!codes.source.empty()) Line(text, "Sub-channel", codes.source);
  for (const std::string& unseen : codes.unseen) Line(text, "Not seen", unseen);
}

void IdentifierSection(std::string& text, const RipSetup& setup, const DiscCodes& codes, const CtdbResult& ctdb) {
  text += "\nDisc identifiers\n";
  Line(text, "Catalogue no.", OrDash(codes.catalog));
  Line(text, "CDDB", OrDash(setup.cddbId));
  Line(text, "MusicBrainz", OrDash(setup.musicBrainzId));
  // What the service said: the release the files were named by, with its id, or why none.
  if (!setup.musicBrainzLookup.empty()) Line(text, "Release", setup.musicBrainzLookup);
  if (!setup.coverArt.empty()) Line(text, "Cover art", setup.coverArt);
  std::string accurateRip = OrDash(setup.accurateRipId);
  if (!setup.accurateRipLookup.empty()) accurateRip += " (" + setup.accurateRipLookup + ")";
  Line(text, "AccurateRip", accurateRip);
  std::string cueTools = OrDash(ctdb.id);
  if (!ctdb.lookup.empty()) cueTools += " (" + ctdb.lookup + ")";
  Line(text, "CTDB", cueTools);
}

std::string Where(const FileResult& file) {
  switch (file.place.kind) {
    case FilePlace::Kind::Final: return file.writtenAs + " (under its final name)";
    case FilePlace::Kind::Marked: {
      std::string text = file.writtenAs + " (under its marked name";
      if (file.place.olderKept) text += "; the older " + file.planned.path.string() + " was left as it was";
      return text + ")";
    }
    case FilePlace::Kind::NotWritten: break;
  }
  return "not written";
}

// What the file's audio rests on, once it is delivered.
std::string Proof(const FileResult& file, const CtdbResult& ctdb) {
  if (file.accurateRip.kind == AccurateRipVerdict::Kind::Accurate) return "accurately ripped";
  if (ctdb.kind == CtdbResult::Kind::Accurate) return "confirmed by the CUETools database";
  if (file.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate) return "not accurate";
  if (!file.secure.tested) return "one pass, not verified";
  if (file.secure.reread.empty()) return "test and copy agree";
  return "test and copy differed in " + std::to_string(FramesIn(file.secure.reread)) + " frames, settled by " +
         std::to_string(file.secure.rereads) + " re-reads";
}

std::string Outcome(const FileResult& file, const CtdbResult& ctdb) {
  if (Delivered(file)) return "complete, " + Proof(file, ctdb);
  if (!file.Complete()) return "incomplete: " + FileProblem(file);
  return "complete, but " + FileProblem(file);
}

void FileSection(std::string& text, const FileResult& file, const CtdbResult& ctdb) {
  text += "\n" + FileHeading(file.planned) + "\n";
  for (const LogFact& fact : FileFacts(file, ctdb)) Line(text, fact.label, fact.value);
}

// The second database judges the disc's audio as a whole, and may have mended it.
void CtdbSection(std::string& text, const CtdbResult& ctdb) {
  text += "\nCUETools database\n";
  Line(text, "Verdict", CtdbVerdictText(ctdb));
  if (!ctdb.tracks.empty()) Line(text, "Tracks", CtdbTracksText(ctdb));
  if (!ctdb.repaired.empty()) Line(text, "Repaired", FrameSpansText(ctdb.repaired));
}

void OutcomeSection(std::string& text, const RipSummary& summary) {
  text += "\nOutcome\n  " + OutcomeSentence(summary) + "\n";
  if (!summary.runFailure && !summary.cueSheet.empty()) Line(text, "Cue sheet", summary.cueSheet);
}

}  // namespace

std::string OutcomeSentence(const RipSummary& summary) {
  if (summary.runFailure) {
    return "The extraction did not start: " + std::string(ExtractStatusWords(*summary.runFailure)) + ".";
  }
  std::size_t delivered = 0;
  for (const FileResult& file : summary.files) delivered += Delivered(file) ? 1 : 0;
  const std::size_t total = summary.files.size();
  if (delivered == total) return "All " + std::to_string(total) + " file(s) complete and under their final names.";
  return std::to_string(delivered) + " of " + std::to_string(total) + " file(s) complete and under their final names; " +
         std::to_string(total - delivered) + " failed or incomplete.";
}

std::string FileHeading(const PlannedFile& planned) {
  if (planned.hiddenTrack) return "Track 00 (hidden before the first track)";
  char heading[64];
  if (planned.wholeTrack) {
    std::snprintf(heading, sizeof heading, "Track %02d", planned.number);
  } else {
    std::snprintf(heading, sizeof heading, "Range of frames %d-%d", planned.start, planned.end - 1);
  }
  return heading;
}

std::vector<LogFact> FileFacts(const FileResult& file, const CtdbResult& ctdb) {
  const PlannedFile& planned = file.planned;
  std::vector<LogFact> facts;
  const FileProgress none;
  const FileProgress& p = file.progress ? *file.progress : none;
  Line(facts, "File", Where(file));
  for (const OtherFormatFile& other : file.otherFormats) {
    const std::string key = "File (" + std::string(FormatFolder(other.format)) + ")";
    Line(facts, key, other.made ? other.writtenAs + " (under its final name, made from the file above)"
                                : (other.writtenAs.empty() ? "not written" : other.writtenAs) + ": " + other.problem);
  }
  Line(facts, "Frames", std::to_string(file.frames) + " of " + std::to_string(planned.Frames()) + ", from " +
                            Frame(planned.start));
  char peak[32];
  std::snprintf(peak, sizeof peak, "%.1f %%", file.levels.peak * 100.0 / kFullScale);
  Line(facts, "Peak level", peak);
  Line(facts, "Pre-emphasis", YesNo(file.preEmphasis));
  const std::optional<std::uint32_t> test = file.secure.tested ? file.secure.testCrc32 : std::nullopt;
  Line(facts, "Test CRC", test ? Hex(*test) : "not tested");
  Line(facts, "Copy CRC",
       Hex(file.crc32) + (test ? (*test == file.crc32     ? " (matches the test)"
                                  : file.secure.settled ? " (after re-reads; the test read differed)"
                                                        : " (differs from the test)")
                               : ""));
  if (file.accurateRipV1 && file.accurateRipV2) {
    Line(facts, "AccurateRip v1", Hex(*file.accurateRipV1));
    Line(facts, "AccurateRip v2", Hex(*file.accurateRipV2));
    Line(facts, "AccurateRip", VerdictText(file.accurateRip));
    if (!file.otherPressings.empty()) {
      std::string pressings;
      for (const OtherPressing& other : file.otherPressings) {
        if (!pressings.empty()) pressings += "; ";
        pressings += "at " + std::string(other.shift > 0 ? "+" : "") + std::to_string(other.shift) + " samples (v" +
                     std::to_string(other.version) + ", confidence " + std::to_string(other.confidence) + ")";
      }
      Line(facts, "Other pressings", pressings);
    }
  } else {
    Line(facts, "AccurateRip", planned.hiddenTrack ? "none for a hidden track" : "none for a range of frames");
  }
  Line(facts, "Jitter", std::to_string(p.jitterDetected) + " detected, " + std::to_string(p.jitterCorrected) +
                            " corrected, " + std::to_string(p.jitterErrors) + " uncorrected");
  Line(facts, "Jitter errors", Positions(p.jitterErrors, p.jitterErrorFrames, "in blocks from frames"));
  Line(facts, "Read failures", Positions(p.readFailures, p.readFailureFrames, "in blocks from frames"));
  Line(facts, "Retries", std::to_string(p.retries));
  Line(facts, "Given up", Positions(p.failedBlocks, p.failedBlockFrames, "blocks from frames"));
  Line(facts, "Re-read", FrameSpansText(file.secure.reread));
  Line(facts, "Unresolved", FrameSpansText(file.secure.unresolved));
  Line(facts, "Outcome", Outcome(file, ctdb));
  return facts;
}

namespace {

std::string DriveTimeText(const DriveTime& time) {
  char figures[160];
  std::snprintf(figures, sizeof figures, "%.2f s, %llu command(s), %llu frame(s) read, %.1fx on average", time.seconds,
                static_cast<unsigned long long>(time.commands), static_cast<unsigned long long>(time.audioFrames),
                time.AverageSpeed());
  return std::string(figures) + (time.speed.empty() ? "" : "; speed " + time.speed);
}

// What the drive spent on the rip's commands, pass by pass: the time users wait for.
void DriveTimeSection(std::string& text, const RipSummary& summary) {
  if (summary.passes.empty() && summary.driveTime.commands == 0) return;
  text += "\nDrive time\n";
  for (const DriveTime& pass : summary.passes) {
    std::string label = pass.what;
    if (!label.empty()) label[0] = static_cast<char>(label[0] - ('a' <= label[0] && label[0] <= 'z' ? 'a' - 'A' : 0));
    Line(text, label, DriveTimeText(pass));
  }
  if (summary.driveTime.commands > 0) Line(text, "Whole rip", DriveTimeText(summary.driveTime));
}

}  // namespace

std::string RipLogText(const RipSummary& summary, const DiscLayout& disc, const RipLogHeader& header) {
  std::string text = header.program + " rip log\n";
  text += "Date: " + header.date + "\n\n";
  SetupSection(text, summary.setup, header);
  TocSection(text, disc, summary.codes);
  IdentifierSection(text, summary.setup, summary.codes, summary.ctdb);
  for (const FileResult& file : summary.files) FileSection(text, file, summary.ctdb);
  DriveTimeSection(text, summary);
  CtdbSection(text, summary.ctdb);
  OutcomeSection(text, summary);
  text += "\n";
  return text;
}

}  // namespace pelorin::ripper
