// What `drive analyze` found out about a drive model, remembered between runs beside the read
// offsets so that later rips use it: whether the drive keeps audio it has read (a rip sends no
// reads to push out a cache the drive does not have), whether it reads past the disc's edges,
// and whether its C2 pointers flag what reads get wrong (a rip asks for them only then).
//
// One line per model, its vendor and product quoted as in drives.conf, then the findings:
//
//   "PELORIN" "VIRTUAL CD-ROM" cache=1024 lead-in=unknown lead-out=yes c2=accurate
//
// cache is none, unknown or the frames it was seen to hold (at least that many); lead-in and
// lead-out yes, no or unknown; c2 accurate, wrong, absent (the drive has none) or unknown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ripper/offset/remembered_offsets.h"
#include "ripper/result.h"

namespace pelorin::ripper {

struct DriveTraits {
  enum class Cache { Unknown, None, Keeps };
  enum class Edge { Unknown, Overreads, Refuses };
  enum class C2 { Unknown, Absent, Accurate, Wrong };

  Cache cache = Cache::Unknown;
  std::int32_t cacheFrames = 0;  // with Keeps: frames it was seen to hold, at least; 0 when not measured
  Edge leadIn = Edge::Unknown;
  Edge leadOut = Edge::Unknown;
  C2 c2 = C2::Unknown;

  bool operator==(const DriveTraits&) const = default;
};

class RememberedTraits {
 public:
  // "line N: why" for the first line that cannot be read.
  static Result<RememberedTraits> FromText(std::string_view text);
  std::string Text() const;

  std::optional<DriveTraits> Find(const DriveModel& model) const;
  void Remember(const DriveModel& model, const DriveTraits& traits);

 private:
  std::map<DriveModel, DriveTraits> traits_;
};

inline constexpr std::string_view kDriveTraitsName = "drive-analysis.conf";

// The words the file records a finding by, which reports give too.
std::string_view EdgeName(DriveTraits::Edge edge);
std::string_view C2Name(DriveTraits::C2 c2);

// Beside drives.conf; nothing when that has no place.
std::optional<std::filesystem::path> DriveTraitsFile();

// A file that does not exist holds nothing. One that cannot be read or is malformed gives
// "PATH: why" or "PATH: line N: why".
Result<RememberedTraits> LoadDriveTraits(const std::filesystem::path& file);
// Written whole beside and renamed over, as drives.conf is. The file's path, or why not.
Result<std::filesystem::path> SaveDriveTraits(const std::filesystem::path& file, const RememberedTraits& traits);

}  // namespace pelorin::ripper
