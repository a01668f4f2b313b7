#include "ripper/output/verdict_tags.h"

#include <cstdio>

#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/output/flac_writer.h"
#include "ripper/output/vorbis_comments.h"

namespace pelorin::ripper {

Result<Done> TagVerdicts(const RipSummary& summary, const DiscTags& found) {
  std::string problems;
  for (const auto& file : summary.files) {
    if (file.place.kind != FilePlace::Kind::Final || !file.planned.OfATrack()) continue;
    Comments comments;
    if (const TrackTags* track = found.Track(file.planned.number); track != nullptr && !track->isrc.empty()) {
      comments.emplace_back("ISRC", track->isrc);
    }
    if (!found.catalog.empty()) comments.emplace_back("BARCODE", found.catalog);
    comments.emplace_back("ACCURATERIPRESULT", VerdictText(file.accurateRip));
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", file.crc32);
    comments.emplace_back("CRC32", crc);
    if (const auto tagged = AddFlacComments(file.writtenAs, comments); !tagged.Ok()) {
      problems += (problems.empty() ? "" : "; ") + tagged.Error();
    }
  }
  if (!problems.empty()) return Result<Done>::Fail(problems);
  return Done{};
}

}  // namespace pelorin::ripper
