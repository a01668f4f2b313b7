/*
 * Adds the fields known only after ripping to each finished track's file, under its marked name.
 * WAV output is left untouched and counts as success. A file that cannot be tagged does not stop
 * the others: the reasons are joined with "; " and returned as one failure.
 */
#include "ripper/output/verdict_tags.h"

#include <cstdio>

#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/vorbis_comments.h"

namespace pelorin::ripper {

Result<Done> TagVerdicts(const RipSummary& summary, const DiscTags& found, AudioFormat format, const TagStyle& style) {
  if (format == AudioFormat::Wav) return Done{};
  // The picture is in the files already; only the fields change.
  TagStyle fields = style;
  fields.embedded.reset();
  std::string problems;
  for (const auto& file : summary.files) {
    if (!file.progress || !DeservesFinalName(file) || !file.planned.OfATrack()) continue;
    Comments comments;
    // An empty code is not passed on as a field.
    if (const TrackTags* track = found.Track(file.planned.number); track != nullptr && !track->isrc.empty()) {
      comments.emplace_back("ISRC", track->isrc);
    }
    if (!found.catalog.empty()) comments.emplace_back("BARCODE", found.catalog);
    comments.emplace_back("ACCURATERIPRESULT", VerdictText(file.accurateRip));
    // Eight hex digits and the terminating zero; padding keeps the width, so 0x1A2B is written
    // 00001A2B.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", file.crc32);
    comments.emplace_back("CRC32", crc);
    if (const auto tagged = WriteFileTags(MarkedPath(file.planned).string(), format, comments, fields); !tagged.Ok()) {
      problems += (problems.empty() ? "" : "; ") + tagged.Error();
    }
  }
  if (!problems.empty()) return Result<Done>::Fail(problems);
  return Done{};
}

}  // namespace pelorin::ripper
