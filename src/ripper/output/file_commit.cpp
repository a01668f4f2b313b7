#include "ripper/output/file_commit.h"

#include <cerrno>
#include <system_error>

#include "platform/file_storage.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {

std::filesystem::path KeptPath(const std::filesystem::path& finalPath) {
  std::filesystem::path kept = finalPath;
  kept += kKeptSuffix;
  return kept;
}

std::string GiveFinalName(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  // Renaming replaces the name alone, never what a link there names; still, a link, a folder or
  // a device at the name is not what the user asked to replace.
  const auto type = std::filesystem::symlink_status(to, ec).type();
  switch (type) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular: break;
    case std::filesystem::file_type::symlink: return to.string() + " is a symbolic link, which a rip never replaces";
    case std::filesystem::file_type::directory: return to.string() + " is a folder";
    default:
      if (ec) return to.string() + ": " + ec.message();
      return to.string() + " is not a regular file, which a rip never replaces";
  }
  if (from == to) return {};
  std::filesystem::rename(from, to, ec);
  if (ec) return ec.message();
  // A file system that cannot flush a folder (some refuse fsync of one) still has the name.
  (void)platform::SyncFolder(to.parent_path());
  return {};
}

void RecordMarkedFiles(RipSummary& summary) {
  for (FileResult& file : summary.files) {
    std::error_code ec;
    const std::filesystem::path marked = MarkedPath(file.planned);
    if (!file.progress || !std::filesystem::is_regular_file(std::filesystem::symlink_status(marked, ec))) continue;
    file.place = {
        .kind = FilePlace::Kind::Marked, .olderKept = std::filesystem::exists(file.planned.path, ec), .problem = {}};
    file.writtenAs = marked.string();
  }
}

bool DeservesFinalName(const FileResult& file) { return file.Complete(); }

void CommitFile(FileResult& file) {
  const std::filesystem::path& finalPath = file.planned.path;
  const std::filesystem::path kept = KeptPath(finalPath);
  const std::filesystem::path marked = MarkedPath(file.planned);
  // Committed already: the marked name is gone, and the file stands where it will stay.
  if (file.place.kind == FilePlace::Kind::Final) return;
  const bool leftAlready = file.place.kind == FilePlace::Kind::Marked && marked != kept && file.writtenAs == kept.string();
  if (leftAlready) return;
  std::error_code ec;
  file.place = FilePlace{};
  file.writtenAs.clear();
  // Only a file this run reached can be its own.
  if (!file.progress || !std::filesystem::is_regular_file(std::filesystem::symlink_status(marked, ec))) {
    file.place.olderKept = std::filesystem::exists(finalPath, ec);
    return;
  }
  if (DeservesFinalName(file)) {
    // Flushed first: a power cut after the rename must not leave the final name over lost data.
    errno = 0;
    if (!platform::SyncFile(marked)) {
      file.place.problem = "cannot be flushed to the disk: " + std::generic_category().message(errno);
    } else if (std::string problem = GiveFinalName(marked, finalPath); !problem.empty()) {
      file.place.problem = "cannot take its final name: " + problem;
    } else {
      file.place.kind = FilePlace::Kind::Final;
      file.writtenAs = finalPath.string();
      return;
    }
  }
  file.place.kind = FilePlace::Kind::Marked;
  file.place.olderKept = std::filesystem::exists(finalPath, ec);
  // Left where the user looks for it; a name that cannot be taken keeps it under its marked one.
  file.writtenAs = GiveFinalName(marked, kept).empty() ? kept.string() : marked.string();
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
