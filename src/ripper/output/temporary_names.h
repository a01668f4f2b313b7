// The names a rip's files have while they are made. Each is hidden, lies beside the file it
// becomes, and holds eight lowercase hex digits drawn from the system's random source when the
// name is made, so that nobody can plant anything at it in advance:
//   .<final name>.<8 hex>.incomplete   a file being written: a track, the cue sheet, the log, the
//                                      playlist, drives.conf
//   .<final name>.<8 hex>.prepared     a WAV track made ahead of its turn, its storage taken
//   .<final name>.<8 hex>.mending      a FLAC track encoded once more with its mends
// A track the rip could not complete is left as <final name>.incomplete (kKeptSuffix).
// A final name is kept short enough that the longest of these still fits the file system.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace pelorin::ripper {

inline constexpr std::string_view kWorkingSuffix = ".incomplete";
inline constexpr std::string_view kPreparedSuffix = ".prepared";
inline constexpr std::string_view kMendingSuffix = ".mending";
inline constexpr std::string_view kKeptSuffix = ".incomplete";
inline constexpr std::size_t kRandomPartBytes = 8;

// NAME_MAX of every file system a rip is written to on Linux.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// What the longest temporary name adds to its final name: the leading dot, the dot and random
// part, and the longest suffix.
inline constexpr std::size_t kLongestTemporaryExtra = 1 + 1 + kRandomPartBytes + kWorkingSuffix.size();
static_assert(kWorkingSuffix.size() >= kPreparedSuffix.size() && kWorkingSuffix.size() >= kMendingSuffix.size());
static_assert(kKeptSuffix.size() <= kLongestTemporaryExtra);
inline constexpr std::size_t kMaxFinalNameBytes = kMaxFileNameBytes - kLongestTemporaryExtra;

// A new name of the form .<final name>.<8 hex><suffix>, beside `finalPath`.
std::filesystem::path TemporaryPath(const std::filesystem::path& finalPath, std::string_view suffix = kWorkingSuffix);
// The same temporary's name with another suffix and the same random part; `temporary` with
// `suffix` added when it is not of the form.
std::filesystem::path SiblingTemporary(const std::filesystem::path& temporary, std::string_view suffix);

}  // namespace pelorin::ripper
