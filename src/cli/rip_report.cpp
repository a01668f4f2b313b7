#include "cli/rip_report.h"

#include <cstdio>

#include "cli/enum_names.h"
#include "cli/json_writer.h"
#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/output/file_commit.h"
#include "ripper/record/extract_status_name.h"
#include "ripper/record/file_problem.h"

namespace pelorin::cli {

using ripper::AccurateRipVerdict;
using ripper::FileProgress;
using ripper::FilePlace;
using ripper::FileResult;
using ripper::RipSummary;

namespace {

// The summary names an offset given on the command line by its option, as the log does.
std::string_view OffsetSourceText(ripper::OffsetSource source) {
  switch (source) {
    case ripper::OffsetSource::Given: return "--offset";
    case ripper::OffsetSource::Remembered: return "remembered for this drive model";
    case ripper::OffsetSource::None: return "none";
  }
  return "none";
}

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string HexOrDash(const std::optional<std::uint32_t>& value) { return value ? Hex(*value) : "-"; }

// The database's word on a file, short enough for a column.
std::string FileVerdictColumn(const FileResult& file) {
  if (!file.accurateRipV1) return "-";
  return VerdictColumn(file.accurateRip);
}

std::string_view VerdictKey(AccurateRipVerdict::Kind kind) {
  switch (kind) {
    case AccurateRipVerdict::Kind::Accurate: return "accurate";
    case AccurateRipVerdict::Kind::NotAccurate: return "not_accurate";
    case AccurateRipVerdict::Kind::NotInDatabase: return "not_in_database";
    case AccurateRipVerdict::Kind::NotVerified: break;
  }
  return "not_verified";
}

std::string_view PlaceKey(FilePlace::Kind kind) {
  switch (kind) {
    case FilePlace::Kind::Final: return "final";
    case FilePlace::Kind::Marked: return "marked";
    case FilePlace::Kind::NotWritten: break;
  }
  return "not_written";
}

// An empty text is one not known, which the JSON says as null.
void StringOrNull(JsonWriter& json, std::string_view key, const std::string& value) {
  json.Key(key);
  value.empty() ? json.Null() : json.String(value);
}

void Frames(JsonWriter& json, std::string_view key, const std::vector<std::int32_t>& frames) {
  json.Key(key).BeginArray();
  for (const std::int32_t frame : frames) json.Number(frame);
  json.EndArray();
}

void Spans(JsonWriter& json, std::string_view key, const std::vector<ripper::FrameSpan>& spans) {
  json.Key(key).BeginArray();
  for (const auto& span : spans) json.BeginObject().Key("first").Number(span.first).Key("end").Number(span.end).EndObject();
  json.EndArray();
}

void SetupJson(JsonWriter& json, const ripper::RipSetup& setup) {
  json.Key("setup").BeginObject();
  json.Key("vendor").String(setup.vendor).Key("product").String(setup.product);
  json.Key("offset").Number(setup.readOffset.samples).Key("offset_source").String(OffsetSourceText(setup.readOffset.source));
  json.Key("overreads").Bool(setup.readOffset.overreads).Key("cache").String(setup.cache);
  json.Key("secure").Bool(setup.secure).Key("jitter_mode").String(setup.jitterMode);
  json.Key("overlap").Number(setup.overlap).Key("blocks").Number(setup.blocks);
  json.Key("retries").Number(setup.retries).Key("speed").Number(setup.speed);
  json.EndObject();
}

void DriveTimeJson(JsonWriter& json, const ripper::DriveTime& time) {
  json.Key("seconds").Decimal(time.seconds, 3).Key("commands").Number(static_cast<std::int64_t>(time.commands));
  json.Key("audio_frames").Number(static_cast<std::int64_t>(time.audioFrames));
  json.Key("average_speed").Decimal(time.AverageSpeed(), 2).Key("speed").String(time.speed);
}

// The drive's time on the rip's commands, for the rip and pass by pass.
void DriveTimesJson(JsonWriter& json, const RipSummary& summary) {
  json.Key("drive_time").BeginObject();
  DriveTimeJson(json, summary.driveTime);
  json.Key("passes").BeginArray();
  for (const ripper::DriveTime& pass : summary.passes) {
    json.BeginObject().Key("pass").String(pass.what);
    DriveTimeJson(json, pass);
    json.EndObject();
  }
  json.EndArray().EndObject();
}

void DiscJson(JsonWriter& json, const ripper::RipSetup& setup, const ripper::DiscCodes& codes,
              const ripper::DiscLayout* disc) {
  json.Key("disc").BeginObject();
  StringOrNull(json, "catalog", codes.catalog);
  StringOrNull(json, "cddb_id", setup.cddbId);
  StringOrNull(json, "musicbrainz_id", setup.musicBrainzId);
  StringOrNull(json, "accuraterip_id", setup.accurateRipId);
  StringOrNull(json, "accuraterip_lookup", setup.accurateRipLookup);
  StringOrNull(json, "musicbrainz_lookup", setup.musicBrainzLookup);
  StringOrNull(json, "musicbrainz_release_id", setup.musicBrainzReleaseId);
  StringOrNull(json, "cover_art", setup.coverArt);
  json.Key("leadout");
  disc != nullptr ? json.Number(disc->leadOut) : json.Null();
  StringOrNull(json, "subchannel", codes.source);
  json.Key("unseen").BeginArray();
  for (const std::string& unseen : codes.unseen) json.String(unseen);
  json.EndArray();
  json.Key("tracks").BeginArray();
  if (disc != nullptr) {
    for (const auto& track : disc->tracks) {
      json.BeginObject();
      json.Key("number").Number(track.number).Key("start").Number(track.start).Key("length").Number(track.length);
      json.Key("audio").Bool(track.audio).Key("copy_permitted").Bool(track.copyPermitted);
      json.Key("pre_emphasis").Bool(track.preEmphasis);
      // Index 0's first frame, when the track has a pregap (before the first track: a hidden track).
      const auto pregap = codes.starts.find(track.number);
      json.Key("pregap_start");
      pregap != codes.starts.end() ? json.Number(pregap->second) : json.Null();
      // INDEX 02 and later: where each begins.
      json.Key("indexes").BeginArray();
      if (const auto indexes = codes.indexes.find(track.number); indexes != codes.indexes.end()) {
        for (const auto& [index, start] : indexes->second) {
          json.BeginObject().Key("number").Number(index).Key("start").Number(start).EndObject();
        }
      }
      json.EndArray();
      const auto isrc = codes.isrcs.find(track.number);
      json.Key("isrc");
      isrc != codes.isrcs.end() ? json.String(isrc->second) : json.Null();
      json.EndObject();
    }
  }
  json.EndArray().EndObject();
}

void FileJson(JsonWriter& json, const FileResult& file) {
  const FileProgress empty;
  const FileProgress& p = file.progress ? *file.progress : empty;
  json.BeginObject();
  json.Key("number").Number(file.planned.number);
  json.Key("hidden_track").Bool(file.planned.hiddenTrack);
  json.Key("file").String(file.planned.path.string());
  StringOrNull(json, "written_as", file.writtenAs);
  json.Key("place").String(PlaceKey(file.place.kind));
  json.Key("older_file_kept").Bool(file.place.olderKept);
  json.Key("start").Number(file.planned.start).Key("end").Number(file.planned.end);
  json.Key("frames").Number(file.frames);
  json.Key("peak").Number(file.levels.peak);
  json.Key("pre_emphasis").Bool(file.preEmphasis);
  json.Key("crc32").String(Hex(file.crc32));
  // Read once through value_or: an optional copied through a condition trips GCC's
  // maybe-uninitialized warning in optimised builds.
  const bool tested = file.secure.tested && file.secure.testCrc32.has_value();
  const std::uint32_t test = file.secure.testCrc32.value_or(0);
  json.Key("test_crc32");
  tested ? json.String(Hex(test)) : json.Null();
  json.Key("crc32_matches_test");
  tested ? json.Bool(test == file.crc32) : json.Null();
  json.Key("accuraterip_v1");
  file.accurateRipV1 ? json.String(Hex(*file.accurateRipV1)) : json.Null();
  json.Key("accuraterip_v2");
  file.accurateRipV2 ? json.String(Hex(*file.accurateRipV2)) : json.Null();
  json.Key("accuraterip");
  AccurateRipJson(json, file.accurateRip, file.otherPressings);
  json.Key("jitter_detected").Number(p.jitterDetected);
  json.Key("jitter_corrections").Number(p.jitterCorrected);
  json.Key("jitter_errors").Number(p.jitterErrors);
  json.Key("read_failures").Number(p.readFailures);
  json.Key("retries").Number(p.retries);
  json.Key("failed_blocks").Number(p.failedBlocks);
  Frames(json, "jitter_error_frames", p.jitterErrorFrames);
  Frames(json, "read_failure_frames", p.readFailureFrames);
  Frames(json, "failed_block_frames", p.failedBlockFrames);
  json.Key("secure").BeginObject();
  json.Key("tested").Bool(file.secure.tested);
  Spans(json, "reread", file.secure.reread);
  Spans(json, "unresolved", file.secure.unresolved);
  json.EndObject();
  json.Key("complete").Bool(ripper::Delivered(file));
  // The status that ended the file, by the control's name for it; the problem says it in words.
  json.Key("failure");
  p.failure ? json.String(ExtractStatusName(*p.failure)) : json.Null();
  StringOrNull(json, "problem", ripper::FileProblem(file));
  // Only a rip of several formats has others; one of a single format keeps the shape it had.
  if (!file.otherFormats.empty()) {
    json.Key("other_formats").BeginArray();
    for (const ripper::OtherFormatFile& other : file.otherFormats) {
      json.BeginObject();
      json.Key("format").String(ripper::FormatFolder(other.format));
      StringOrNull(json, "written_as", other.writtenAs);
      json.Key("complete").Bool(other.made);
      StringOrNull(json, "problem", other.problem);
      json.EndObject();
    }
    json.EndArray();
  }
  json.EndObject();
}

}  // namespace

std::string VerdictColumn(const AccurateRipVerdict& verdict) {
  switch (verdict.kind) {
    case AccurateRipVerdict::Kind::Accurate:
      return "accurate v" + std::to_string(verdict.version) + " (" + std::to_string(verdict.confidence) + "/" +
             std::to_string(verdict.totalConfidence) + ")";
    case AccurateRipVerdict::Kind::NotAccurate: return "not accurate";
    case AccurateRipVerdict::Kind::NotInDatabase: return "not in database";
    case AccurateRipVerdict::Kind::NotVerified: break;
  }
  return "not verified";
}

namespace {

std::string_view CtdbKey(ripper::CtdbResult::Kind kind) {
  switch (kind) {
    case ripper::CtdbResult::Kind::Accurate: return "accurate";
    case ripper::CtdbResult::Kind::Differs: return "differs";
    case ripper::CtdbResult::Kind::NotVerified: break;
  }
  return "not_verified";
}

}  // namespace

void CtdbJson(JsonWriter& json, const ripper::CtdbResult& ctdb) {
  json.Key("ctdb").BeginObject();
  StringOrNull(json, "id", ctdb.id);
  StringOrNull(json, "lookup", ctdb.lookup);
  json.Key("verdict").String(CtdbKey(ctdb.kind));
  json.Key("confidence").Number(ctdb.confidence).Key("total_confidence").Number(ctdb.total);
  json.Key("shift").Number(ctdb.shift);
  Spans(json, "repaired", ctdb.repaired);
  json.Key("repaired_samples").Number(ctdb.repairedSamples);
  json.Key("tracks").BeginArray();
  for (const ripper::CtdbTrack& track : ctdb.tracks) {
    json.BeginObject().Key("number").Number(track.number).Key("crc32").String(Hex(track.crc));
    json.Key("matches").Bool(track.confidence > 0).Key("confidence").Number(track.confidence).EndObject();
  }
  json.EndArray();
  json.Key("text").String(ripper::CtdbVerdictText(ctdb));
  json.EndObject();
}

void AccurateRipJson(JsonWriter& json, const AccurateRipVerdict& verdict,
                     const std::vector<ripper::OtherPressing>& otherPressings) {
  json.BeginObject();
  json.Key("verdict").String(VerdictKey(verdict.kind));
  json.Key("version").Number(verdict.version);
  json.Key("confidence").Number(verdict.confidence);
  json.Key("total_confidence").Number(verdict.totalConfidence);
  json.Key("text").String(ripper::VerdictText(verdict));
  json.Key("other_pressings").BeginArray();
  for (const ripper::OtherPressing& other : otherPressings) {
    json.BeginObject().Key("shift").Number(other.shift).Key("version").Number(other.version);
    json.Key("confidence").Number(other.confidence).EndObject();
  }
  json.EndArray();
  json.EndObject();
}

std::string SummaryText(const RipSummary& summary) {
  std::string text =
      "track  frames  CRC32     AR v1     AR v2     AccurateRip          jitter  retries  complete\n";
  std::string whereabouts;
  int complete = 0;
  for (const FileResult& file : summary.files) {
    const int jitter = file.progress ? file.progress->jitterCorrected : 0;
    const int retries = file.progress ? file.progress->retries : 0;
    const bool delivered = ripper::Delivered(file);
    // The checksums of a file that is not whole describe no track.
    const bool whole = file.Complete();
    char line[256];
    std::snprintf(line, sizeof line, "   %02d %7u  %s  %-8s  %-8s  %-19s  %6d  %7d  %s\n", file.planned.number,
                  file.frames, Hex(file.crc32).c_str(), HexOrDash(whole ? file.accurateRipV1 : std::nullopt).c_str(),
                  HexOrDash(whole ? file.accurateRipV2 : std::nullopt).c_str(), FileVerdictColumn(file).c_str(), jitter, retries,
                  delivered ? "yes" : ("NO: " + ripper::FileProblem(file)).c_str());
    text += line;
    if (delivered) ++complete;
    if (file.place.kind == FilePlace::Kind::Marked) {
      char number[16];
      std::snprintf(number, sizeof number, "%02d", file.planned.number);
      whereabouts += "track " + std::string(number) + " is left as " + file.writtenAs;
      if (file.place.olderKept) whereabouts += "; the older " + file.planned.path.string() + " is as it was";
      whereabouts += "\n";
    }
    for (const ripper::OtherFormatFile& other : file.otherFormats) {
      char number[16];
      std::snprintf(number, sizeof number, "%02d", file.planned.number);
      whereabouts += "track " + std::string(number) + " as " + std::string(ripper::FormatFolder(other.format)) + ": " +
                     (other.made ? other.writtenAs
                                 : "NO: " + other.problem + (other.writtenAs.empty() ? "" : "; left as " + other.writtenAs)) +
                     "\n";
    }
  }
  text += whereabouts;
  text += "CUETools database: " + ripper::CtdbVerdictText(summary.ctdb) + "\n";
  if (!summary.ctdb.tracks.empty()) text += "  its track checksums: " + ripper::CtdbTracksText(summary.ctdb) + "\n";
  if (summary.runFailure) {
    text += "The extraction did not start: " + std::string(ripper::ExtractStatusWords(*summary.runFailure)) + "\n";
  }
  text += std::to_string(complete) + " of " + std::to_string(summary.files.size()) + " files complete; cue sheet " +
          (summary.cueSheet.empty() ? std::string("not written") : summary.cueSheet);
  if (!summary.log.empty()) text += "; log " + summary.log;
  if (!summary.picture.empty()) text += "; picture " + summary.picture;
  text += "\n";
  return text;
}

std::string SummaryJson(const RipSummary& summary, const ripper::DiscLayout* disc) {
  JsonWriter json;
  json.BeginObject().Key("summary").BeginObject();
  json.Key("complete").Bool(ripper::AllDelivered(summary));
  StringOrNull(json, "cue_sheet", summary.cueSheet);
  StringOrNull(json, "log", summary.log);
  StringOrNull(json, "picture", summary.picture);
  json.Key("run_failure");
  if (summary.runFailure) {
    json.String(ExtractStatusName(*summary.runFailure));
  } else {
    json.Null();
  }
  SetupJson(json, summary.setup);
  DriveTimesJson(json, summary);
  DiscJson(json, summary.setup, summary.codes, disc);
  CtdbJson(json, summary.ctdb);
  json.Key("files").BeginArray();
  for (const FileResult& file : summary.files) FileJson(json, file);
  json.EndArray().EndObject().EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
