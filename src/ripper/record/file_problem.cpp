#include "ripper/record/file_problem.h"

#include "ripper/output/file_commit.h"
#include "ripper/record/extract_status_name.h"
#include "ripper/secure/disputed_frames.h"

namespace pelorin::ripper {

std::string FileProblem(const FileResult& file) {
  if (!file.progress) return "not reached";
  const FileProgress& p = *file.progress;
  if (!file.Complete()) {
    if (!file.writeProblem.empty()) return file.writeProblem;
    if (p.failure) return std::string(ExtractStatusWords(*p.failure));
    if (p.failedBlocks != 0) return std::to_string(p.failedBlocks) + " unreadable block(s)";
    if (p.jitterErrors != 0) return std::to_string(p.jitterErrors) + " uncorrected jitter";
    if (file.frames < file.planned.Frames()) return "short";
    // Every frame is in the file, but the passes left some of them in doubt.
    if (!file.secure.unresolved.empty()) {
      return std::to_string(FramesIn(file.secure.unresolved)) + " unresolved frame(s)";
    }
    return "unresolved";
  }
  if (Delivered(file)) return {};
  return file.place.problem.empty() ? "not under its final name" : file.place.problem;
}

}  // namespace pelorin::ripper
