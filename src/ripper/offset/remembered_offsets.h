// The read offset of each drive model, remembered between runs in a small text file, so that a
// drive's correction is found or given once and used by every later rip.
//
// One line per model: its vendor and product as INQUIRY gives them (without the padding), each
// in double quotes, then the offset in samples. A backslash escapes '"' and '\', and \xNN writes
// any other byte below 20h or above 7Eh, so no vendor's text can break a line or a field.
// Blank lines and lines starting with '#' are skipped.
//
//   "PELORIN" "VIRTUAL CD-ROM" +667
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ripper/result.h"

namespace pelorin::ripper {

struct DriveModel {
  std::string vendor;
  std::string product;

  auto operator<=>(const DriveModel&) const = default;
};

class DriveOffsets {
 public:
  // "line N: why" for the first line that cannot be read.
  static Result<DriveOffsets> FromText(std::string_view text);
  std::string Text() const;

  std::optional<std::int32_t> Find(const DriveModel& model) const;
  void Remember(const DriveModel& model, std::int32_t offset);
  const std::map<DriveModel, std::int32_t>& Models() const { return offsets_; }

 private:
  std::map<DriveModel, std::int32_t> offsets_;
};

// A model's vendor or product as these files quote it, and the quoted text taken back from the
// front of `rest` (the reason when there is none), for the files kept beside this one.
std::string QuotedModelText(std::string_view text);
std::string TakeQuotedModelText(std::string_view& rest, std::string& text);

inline constexpr std::string_view kDriveOffsetsName = "drives.conf";

// $XDG_CONFIG_HOME/pelorin/drives.conf, or $HOME/.config/pelorin/drives.conf when
// XDG_CONFIG_HOME is unset, empty or relative (which the XDG rules say to ignore); nothing when
// neither gives an absolute folder.
std::optional<std::filesystem::path> DriveOffsetsFile();

// A file that does not exist holds no offsets. One that cannot be read or is malformed gives
// "PATH: why" or "PATH: line N: why".
Result<DriveOffsets> LoadDriveOffsets(const std::filesystem::path& file);

// Makes the folder if it is missing, writes the text to a temporary file beside the file and
// renames it over, so that no reader ever finds half a file. The file's path, or why not.
Result<std::filesystem::path> SaveDriveOffsets(const std::filesystem::path& file, const DriveOffsets& offsets);

}  // namespace pelorin::ripper
