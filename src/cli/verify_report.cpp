#include "cli/verify_report.h"

#include <cstdio>

#include "cd/frame_sizes.h"
#include "cli/json_writer.h"
#include "cli/output.h"
#include "cli/rip_report.h"

namespace pelorin::cli {
namespace {

using ripper::RipVerdict;
using ripper::VerifiedTrack;

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string_view VerdictKey(RipVerdict::Kind kind) {
  switch (kind) {
    case RipVerdict::Kind::Proven: return "proven";
    case RipVerdict::Kind::Unproven: return "unproven";
    case RipVerdict::Kind::Incomplete:
    case RipVerdict::Kind::RecordsUnwritten: break;
  }
  return "incomplete";
}

std::string Pressings(const VerifiedTrack& track) {
  std::string text;
  for (const ripper::OtherPressing& other : track.otherPressings) {
    text += text.empty() ? "" : "; ";
    text += "at " + std::string(other.shift > 0 ? "+" : "") + std::to_string(other.shift) + " samples (v" +
            std::to_string(other.version) + ", confidence " + std::to_string(other.confidence) + ")";
  }
  return text;
}

void OptionalHex(JsonWriter& json, const std::optional<std::uint32_t>& value) {
  value ? json.String(Hex(*value)) : json.Null();
}

}  // namespace

std::string VerifyText(const ripper::RipVerification& verification) {
  std::string text;
  text += verification.cueSheet.empty() ? std::string("files in name order")
                                        : "cue sheet " + Shown(verification.cueSheet.string());
  text += verification.log.empty() ? std::string("; table of contents from the cue sheet\n")
                                   : "; table of contents from " + Shown(verification.log.string()) + "\n";
  text += "CDDB id " + verification.cddbId + ", MusicBrainz id " +
          (verification.musicBrainzId.empty() ? std::string("-") : verification.musicBrainzId) + "\n";
  text += "AccurateRip " + (verification.accurateRipId.empty() ? std::string("-") : verification.accurateRipId) + ": " +
          Shown(verification.accurateRipLookup) + "\n";
  text += "track  frames  CRC32     AR v1     AR v2     AccurateRip          file\n";
  for (const VerifiedTrack& track : verification.tracks) {
    const std::string v1 = track.accurateRipV1 ? Hex(*track.accurateRipV1) : "-";
    const std::string v2 = track.accurateRipV2 ? Hex(*track.accurateRipV2) : "-";
    char line[160];
    std::snprintf(line, sizeof line, "   %02d %7u  %s  %-8s  %-8s  %-19s  ", track.number, track.frames,
                  Hex(track.crc32).c_str(), v1.c_str(), v2.c_str(), VerdictColumn(track.accurateRip).c_str());
    text += line + Shown(track.file) + "\n";
    if (!track.problem.empty()) text += "      NO: " + Shown(track.problem) + "\n";
    if (!track.otherPressings.empty()) text += "      other pressings: " + Pressings(track) + "\n";
  }
  std::size_t accurate = 0;
  for (const VerifiedTrack& track : verification.tracks) {
    accurate += track.accurateRip.kind == ripper::AccurateRipVerdict::Kind::Accurate ? 1 : 0;
  }
  text += std::to_string(accurate) + " of " + std::to_string(verification.tracks.size()) +
          " tracks accurately ripped\n";
  text += "CUETools database: " + Shown(ripper::CtdbVerdictText(verification.ctdb)) + "\n";
  if (!verification.ctdb.tracks.empty()) {
    text += "  its track checksums: " + ripper::CtdbTracksText(verification.ctdb) + "\n";
  }
  if (const auto& repair = verification.repair) {
    if (repair->written) {
      std::string files;
      for (const std::string& file : repair->files) files += (files.empty() ? "" : ", ") + Shown(file);
      text += "Repaired from the CUETools database's parity: " + files + "; frames " +
              ripper::FrameSpansText(verification.ctdb.repaired) + ", " + std::to_string(verification.ctdb.repairedSamples) +
              " samples; confirmed by " + repair->confirmedBy + "\n";
    }
    if (!repair->why.empty()) text += (repair->written ? "  but " : "Not repaired: ") + Shown(repair->why) + "\n";
  }
  return text;
}

std::string VerifyJson(const ripper::RipVerification& verification) {
  JsonWriter json;
  json.BeginObject().Key("verify").BeginObject();
  json.Key("cue_sheet");
  verification.cueSheet.empty() ? json.Null() : json.String(verification.cueSheet.string());
  json.Key("log");
  verification.log.empty() ? json.Null() : json.String(verification.log.string());
  json.Key("disc").BeginObject();
  json.Key("cddb_id").String(verification.cddbId);
  json.Key("musicbrainz_id");
  verification.musicBrainzId.empty() ? json.Null() : json.String(verification.musicBrainzId);
  json.Key("accuraterip_id");
  verification.accurateRipId.empty() ? json.Null() : json.String(verification.accurateRipId);
  json.Key("accuraterip_lookup").String(verification.accurateRipLookup);
  json.Key("leadout").Number(verification.disc.leadOut);
  json.EndObject();
  json.Key("tracks").BeginArray();
  for (const VerifiedTrack& track : verification.tracks) {
    json.BeginObject();
    json.Key("number").Number(track.number).Key("file").String(track.file);
    json.Key("frames").Number(track.frames);
    json.Key("frames_read").Number(static_cast<std::int64_t>(track.bytesRead / kFrameBytes));
    json.Key("crc32").String(Hex(track.crc32));
    json.Key("accuraterip_v1");
    OptionalHex(json, track.accurateRipV1);
    json.Key("accuraterip_v2");
    OptionalHex(json, track.accurateRipV2);
    json.Key("accuraterip");
    AccurateRipJson(json, track.accurateRip, track.otherPressings);
    json.Key("complete").Bool(track.problem.empty());
    json.Key("problem");
    track.problem.empty() ? json.Null() : json.String(track.problem);
    json.EndObject();
  }
  json.EndArray();
  CtdbJson(json, verification.ctdb);
  json.Key("repair");
  if (const auto& repair = verification.repair) {
    json.BeginObject().Key("written").Bool(repair->written).Key("files").BeginArray();
    for (const std::string& file : repair->files) json.String(file);
    json.EndArray().Key("confirmed_by");
    repair->confirmedBy.empty() ? json.Null() : json.String(repair->confirmedBy);
    json.Key("why");
    repair->why.empty() ? json.Null() : json.String(repair->why);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("verdict").String(VerdictKey(verification.verdict.kind));
  json.Key("why");
  verification.verdict.why.empty() ? json.Null() : json.String(verification.verdict.why);
  json.EndObject().EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
