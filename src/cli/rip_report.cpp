#include "cli/rip_report.h"

#include <cstdio>

#include "cli/enum_names.h"
#include "cli/json_writer.h"

namespace pelorin::cli {

using ripper::FileProgress;
using ripper::FileResult;
using ripper::RipSummary;

namespace {

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string HexOrDash(const std::optional<std::uint32_t>& value) { return value ? Hex(*value) : "-"; }

// What kept a file from being complete, in a few words.
std::string Why(const FileResult& file) {
  if (!file.progress) return "not reached";
  const FileProgress& p = *file.progress;
  if (p.failure) return std::string(ExtractStatusName(*p.failure));
  if (p.failedBlocks != 0) return std::to_string(p.failedBlocks) + " unreadable block(s)";
  if (p.jitterErrors != 0) return std::to_string(p.jitterErrors) + " uncorrected jitter";
  return "short";
}

}  // namespace

std::string SummaryText(const RipSummary& summary) {
  std::string text = "track  frames  CRC32     AR v1     AR v2     jitter  retries  complete\n";
  int complete = 0;
  for (const FileResult& file : summary.files) {
    const int jitter = file.progress ? file.progress->jitterCorrected : 0;
    const int retries = file.progress ? file.progress->retries : 0;
    char line[200];
    std::snprintf(line, sizeof line, "   %02d %7u  %s  %-8s  %-8s  %6d  %7d  %s\n", file.planned.number, file.frames,
                  Hex(file.crc32).c_str(), HexOrDash(file.accurateRipV1).c_str(),
                  HexOrDash(file.accurateRipV2).c_str(), jitter, retries,
                  file.Complete() ? "yes" : ("NO: " + Why(file)).c_str());
    text += line;
    if (file.Complete()) ++complete;
  }
  if (summary.runFailure) {
    text += "The extraction did not start: " + std::string(ExtractStatusName(*summary.runFailure)) + "\n";
  }
  text += std::to_string(complete) + " of " + std::to_string(summary.files.size()) + " files complete; cue sheet " +
          summary.cueSheet + "\n";
  return text;
}

std::string SummaryJson(const RipSummary& summary) {
  JsonWriter json;
  json.BeginObject().Key("summary").BeginObject();
  json.Key("complete").Bool(summary.AllComplete());
  json.Key("cue_sheet").String(summary.cueSheet);
  json.Key("run_failure");
  if (summary.runFailure) {
    json.String(ExtractStatusName(*summary.runFailure));
  } else {
    json.Null();
  }
  json.Key("files").BeginArray();
  for (const FileResult& file : summary.files) {
    const FileProgress empty;
    const FileProgress& p = file.progress ? *file.progress : empty;
    json.BeginObject();
    json.Key("number").Number(file.planned.number);
    json.Key("file").String(file.planned.path.string());
    json.Key("start").Number(file.planned.start).Key("end").Number(file.planned.end);
    json.Key("frames").Number(file.frames);
    json.Key("crc32").String(Hex(file.crc32));
    json.Key("accuraterip_v1");
    file.accurateRipV1 ? json.String(Hex(*file.accurateRipV1)) : json.Null();
    json.Key("accuraterip_v2");
    file.accurateRipV2 ? json.String(Hex(*file.accurateRipV2)) : json.Null();
    json.Key("jitter_detected").Number(p.jitterDetected);
    json.Key("jitter_corrections").Number(p.jitterCorrected);
    json.Key("jitter_errors").Number(p.jitterErrors);
    json.Key("read_failures").Number(p.readFailures);
    json.Key("retries").Number(p.retries);
    json.Key("failed_blocks").Number(p.failedBlocks);
    json.Key("complete").Bool(file.Complete());
    json.Key("problem");
    file.Complete() ? json.Null() : json.String(Why(file));
    json.EndObject();
  }
  json.EndArray().EndObject().EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
