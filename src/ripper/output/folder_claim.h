// A rip's folder is its own while it runs: before it makes any file there it takes the folder's
// lock (`.pelorin.lock`, in the folder), so that no second rip writes among its files, and then
// removes what a rip that was stopped before its end left behind. The lock is held until the
// claim is given back, or the process ends however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_lock.h"

namespace pelorin::ripper {

inline constexpr std::string_view kLockFileName = ".pelorin.lock";

// Whether `name` (a file name, no folder) is one of the temporaries a rip makes while it works,
// and so one that only a rip that did not reach its end leaves:
//   NAME.incomplete            an audio file while it is written, or kept when not complete
//                              (NAME ends in .wav, .flac or .mp3), and rip.cue, rip.log,
//                              rip.m3u while they are written (the cue sheet's also tries the folder);
//   .NAME.incomplete.prepared  an audio file's storage taken ahead of its writing;
//   NAME.flac.incomplete.mending  a FLAC file encoded again with its mends;
//   NAME.flac.metadata_edit    libFLAC's copy of a FLAC file whose tags outgrew its padding, made
//                              by versions that tagged through libFLAC.
// A final name is never one of them.
bool IsLeftoverName(std::string_view name);

struct FolderClaim {
  enum class State {
    Held,      // the folder is this rip's; `removed` names what an earlier rip left and is gone
    InUse,     // another rip holds it: nothing was made, changed or removed
    Unusable,  // the folder or its lock file cannot be made: `error` says why
  };
  State state = State::Unusable;
  std::unique_ptr<platform::FolderLock> lock;
  std::vector<std::string> removed;  // file names, sorted
  std::string error;
};

// Makes `folder` when it is not there, takes its lock, makes the `subfolders` inside it (paths
// relative to it, parents first) and removes the temporaries an earlier rip left in the folder
// and in each of them: only names IsLeftoverName accepts, only plain files (a link or a folder
// of such a name stays, and no link is followed), in no other folder. A subfolder is made one
// part at a time, and each part must be a folder itself: a link there, even to a folder, is
// refused (Unusable) and not followed, so no file of the rip lands outside `folder`. Only the
// lock's holder makes and checks them, before any file of the rip is made.
FolderClaim ClaimFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& subfolders = {});

// The line that tells the user what ClaimFolder removed; empty when nothing was.
std::string LeftoversNotice(const std::vector<std::string>& removed);

}  // namespace pelorin::ripper
