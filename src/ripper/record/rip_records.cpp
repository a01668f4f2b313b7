/*
 * Writes the cue sheet, the playlist, the log and the page in that order. A record that fails does
 * not stop the ones after it: the messages are gathered and come back as one failure at the end.
 * The summary carries state from step to step, since each path is stored in it, or emptied, before
 * the next record's text is built from it, so the order of the steps matters.
 */
#include "ripper/record/rip_records.h"

#include <ctime>

#include "ripper/output/atomic_file.h"
#include "ripper/record/cue_writer.h"
#include "ripper/record/log_checksum.h"
#include "ripper/record/playlist.h"
#include "ripper/record/rip_picture.h"
#include "ripper/record/rip_log.h"

namespace pelorin::ripper {
namespace {

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  // The text takes 23 characters for a four-digit year, so it fits with its terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
  return text;
}

}  // namespace

Result<Done> WriteSheets(const RipPlan& plan, AudioFormat format, const RipRequest& request,
                         const DiscPregaps& pregaps, RipSummary& summary) {
  std::string problems;
  // The sheet and the playlist name each file from their own folder, which need not be the files'.
  const std::filesystem::path recordsFolder = plan.cueSheet.parent_path();
  const auto cue = WriteFileAtomically(
      plan.cueSheet,
      CueSheetText(summary, format,
                   {.tags = &request.tags, .pregapStarts = pregaps.starts, .indexStarts = pregaps.indexes,
                    .folder = recordsFolder}));
  // Emptied on failure, so that a path left from before cannot pass for a sheet written now.
  summary.cueSheet = cue.Ok() ? cue->string() : std::string();
  if (!cue.Ok()) problems = cue.Error();
  const auto playlist =
      WriteFileAtomically(plan.playlist, PlaylistText(summary, request.tags, recordsFolder));
  // The separator goes in only after an earlier message: failures A and B read "A; B", and B alone
  // reads "B".
  if (!playlist.Ok()) problems += (problems.empty() ? "" : "; ") + playlist.Error();
  if (!problems.empty()) return Result<Done>::Fail(problems);
  return Done{};
}

Result<Done> WriteRecords(const RipPlan& plan, const DiscLayout& disc, const RipRequest& request,
                         const DiscPregaps& pregaps, RipLogHeader header, RipSummary& summary) {
  const auto sheets = WriteSheets(plan, request.format, request, pregaps, summary);
  std::string problems = sheets.Ok() ? std::string() : sheets.Error();
  // The log names the sheet only once the sheet is there.
  const std::filesystem::path& logPath = plan.log;
  // The header is this function's own copy; dating it once gives the log and the page the same
  // time.
  header.date = UtcNow();
  const std::string text = RipLogText(summary, disc, header);
  const auto log = WriteFileAtomically(logPath, SealLog(text));
  // Set after the log's text is built but before the page's, so only the page's text can draw on
  // this path.
  summary.log = log.Ok() ? log->string() : std::string();
  if (!log.Ok()) problems += (problems.empty() ? "" : "; ") + log.Error();
  if (request.picture) {
    const auto picture =
        WriteFileAtomically(PicturePathBeside(logPath), RipPictureText(summary, disc, request.tags, header));
    summary.picture = picture.Ok() ? picture->string() : std::string();
    if (!picture.Ok()) problems += (problems.empty() ? "" : "; ") + picture.Error();
  }
  if (!problems.empty()) return Result<Done>::Fail(problems);
  return Done{};
}

}  // namespace pelorin::ripper
