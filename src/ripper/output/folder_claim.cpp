#include "ripper/output/folder_claim.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/file_storage.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {
namespace {

constexpr std::array<std::string_view, 3> kAudioExtensions = {".wav", ".flac", ".mp3"};
constexpr std::array<std::string_view, 3> kRecordNames = {"rip.cue", "rip.log", "rip.m3u"};
constexpr std::array<std::string_view, 3> kTemporarySuffixes = {kWorkingSuffix, kPreparedSuffix, kMendingSuffix};
// What earlier versions named their temporaries: these names were never a kept file.
constexpr std::string_view kOldPreparedSuffix = ".incomplete.prepared";
constexpr std::string_view kOldMendingSuffix = ".flac.incomplete.mending";
// libFLAC's copy of a file whose tags outgrow its padding, while it rewrites it.
constexpr std::string_view kTagEditSuffix = ".flac.metadata_edit";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsAudioName(std::string_view name) {
  return std::any_of(kAudioExtensions.begin(), kAudioExtensions.end(), [name](std::string_view extension) {
    return name.size() > extension.size() && EndsWith(name, extension);
  });
}

// .<final name>.<8 hex><suffix>, as temporary_names.h makes them.
bool IsTemporaryForm(std::string_view name) {
  for (std::string_view suffix : kTemporarySuffixes) {
    if (!EndsWith(name, suffix) || name.front() != '.') continue;
    const std::string_view stem = name.substr(1, name.size() - 1 - suffix.size());
    if (stem.size() < kRandomPartBytes + 2 || stem[stem.size() - kRandomPartBytes - 1] != '.') continue;
    const std::string_view random = stem.substr(stem.size() - kRandomPartBytes);
    if (std::all_of(random.begin(), random.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
      return true;
    }
  }
  return false;
}

// Removes the leftovers in one folder, adding their names (from the rip's folder) to `removed`.
void RemoveLeftovers(const std::filesystem::path& folder, const std::filesystem::path& inside,
                     std::vector<std::string>& removed) {
  std::error_code ec;
  // A name that is not a plain file is someone else's, whatever it is called.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsLeftoverName(name)) continue;
    std::error_code statusError;
    if (it->symlink_status(statusError).type() != std::filesystem::file_type::regular || statusError) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) removed.push_back((inside / name).generic_string());
  }
}

// Makes `folder / inside` one part at a time, never through a link; empty when it is there, else why not.
std::string MakeSubfolder(const std::filesystem::path& folder, const std::filesystem::path& inside) {
  std::filesystem::path path = folder;
  for (const auto& part : inside) {
    path /= part;
    std::error_code ec;
    auto type = std::filesystem::symlink_status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) {
      // Flushed with the folder that holds it, so that the files flushed into it later keep
      // their place after a power cut; a system that cannot flush a folder still has it.
      if (std::filesystem::create_directory(path, ec)) (void)platform::SyncFolder(path.parent_path());
      type = std::filesystem::symlink_status(path, ec).type();
    }
    if (type == std::filesystem::file_type::symlink) {
      return "folder " + path.string() + " is a symbolic link, which a rip never follows";
    }
    if (type != std::filesystem::file_type::directory) {
      return "folder " + path.string() + (ec ? ": " + ec.message() : ": not a folder that can be made");
    }
  }
  return {};
}

}  // namespace

// A track left as <final name>.incomplete is kept on purpose, for the user, and is none of these.
bool IsLeftoverName(std::string_view name) {
  if (name.empty()) return false;
  if (IsTemporaryForm(name)) return true;
  for (std::string_view record : kRecordNames) {
    if (name.size() == record.size() + kWorkingSuffix.size() && name.substr(0, record.size()) == record &&
        EndsWith(name, kWorkingSuffix)) {
      return true;
    }
  }
  if (name.front() == '.' && EndsWith(name, kOldPreparedSuffix) &&
      IsAudioName(name.substr(1, name.size() - 1 - kOldPreparedSuffix.size()))) {
    return true;
  }
  if (name.size() > kOldMendingSuffix.size() && EndsWith(name, kOldMendingSuffix)) return true;
  return name.size() > kTagEditSuffix.size() && EndsWith(name, kTagEditSuffix);
}

FolderClaim ClaimFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& subfolders) {
  using State = FolderClaim::State;
  FolderClaim claim;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    claim.error = "folder " + folder.string() + ": not a folder that can be made";
    return claim;
  }
  platform::FolderLockAttempt attempt = platform::LockFolder(folder / kLockFileName);
  if (attempt.state == platform::FolderLockAttempt::State::InUse) {
    claim.state = State::InUse;
    claim.error = "folder " + folder.string() + ": in use by another rip";
    return claim;
  }
  if (attempt.state == platform::FolderLockAttempt::State::Unmade) {
    // The same words as the folder's own test of writing, which would fail the same way.
    claim.error = "folder " + folder.string() + ": cannot write files there";
    return claim;
  }
  if (attempt.state != platform::FolderLockAttempt::State::Held) {
    claim.error = "folder " + folder.string() + ": cannot be locked for the rip (" + attempt.error + ")";
    return claim;
  }
  for (const auto& inside : subfolders) {
    if (std::string why = MakeSubfolder(folder, inside); !why.empty()) {
      claim.error = std::move(why);
      return claim;
    }
  }
  claim.state = State::Held;
  claim.lock = std::move(attempt.lock);
  // Only the lock's holder gets here, so no other rip is writing what is removed.
  RemoveLeftovers(folder, {}, claim.removed);
  for (const auto& inside : subfolders) RemoveLeftovers(folder / inside, inside, claim.removed);
  std::sort(claim.removed.begin(), claim.removed.end());
  return claim;
}

std::string LeftoversNotice(const std::vector<std::string>& removed) {
  if (removed.empty()) return {};
  std::string text = "removed " + std::to_string(removed.size()) + (removed.size() == 1 ? " file" : " files") +
                     " a stopped rip left:";
  for (std::size_t i = 0; i < removed.size(); ++i) text += (i == 0 ? " " : ", ") + removed[i];
  return text;
}

}  // namespace pelorin::ripper
