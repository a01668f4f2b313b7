#include "ripper/output/file_commit.h"

#include <system_error>

namespace pelorin::ripper {

std::filesystem::path MarkedPath(const std::filesystem::path& finalPath) {
  std::filesystem::path marked = finalPath;
  marked += kMarkedSuffix;
  return marked;
}

void RecordMarkedFiles(RipSummary& summary) {
  for (FileResult& file : summary.files) {
    std::error_code ec;
    const std::filesystem::path marked = MarkedPath(file.planned);
    if (!file.progress || !std::filesystem::is_regular_file(marked, ec)) continue;
    file.place = {.kind = FilePlace::Kind::Marked, .olderKept = std::filesystem::exists(file.planned.path, ec), .problem = {}};
    file.writtenAs = marked.string();
  }
}

bool DeservesFinalName(const FileResult& file) { return file.Complete(); }

void CommitFile(FileResult& file) {
  // Committed already: the marked name is gone, and the file stands where it will stay.
  if (file.place.kind == FilePlace::Kind::Final) return;
  const std::filesystem::path& finalPath = file.planned.path;
  const std::filesystem::path marked = MarkedPath(file.planned);
  std::error_code ec;
  file.place = FilePlace{};
  file.writtenAs.clear();
  // A marked file left by an earlier rip is not this rip's to judge: only a file this run
  // reached can be its own.
  if (!file.progress || !std::filesystem::is_regular_file(marked, ec)) {
    file.place.olderKept = std::filesystem::exists(finalPath, ec);
    return;
  }
  if (DeservesFinalName(file)) {
    // rename(2) within one folder: the old file, if any, is gone in the same step as the new
    // one appears, and at no moment is there a partial file under the final name.
    std::filesystem::rename(marked, finalPath, ec);
    if (!ec) {
      file.place.kind = FilePlace::Kind::Final;
      file.writtenAs = finalPath.string();
      return;
    }
    file.place.problem = "cannot take its final name: " + ec.message();
  }
  file.place.kind = FilePlace::Kind::Marked;
  file.place.olderKept = std::filesystem::exists(finalPath, ec);
  file.writtenAs = marked.string();
}

void CommitFiles(RipSummary& summary) {
  for (FileResult& file : summary.files) CommitFile(file);
}

bool Delivered(const FileResult& file) { return file.Complete() && file.place.kind == FilePlace::Kind::Final; }

bool AllDelivered(const RipSummary& summary) {
  if (summary.runFailure || summary.files.empty()) return false;
  for (const FileResult& file : summary.files) {
    if (!Delivered(file)) return false;
  }
  return true;
}

}  // namespace pelorin::ripper
