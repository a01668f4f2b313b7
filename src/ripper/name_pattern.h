// The --name pattern: how a track number becomes a file name inside the --out folder.
// Only "%d", "%0Nd" (N from 1 to 9) and "%%" are special, and they are expanded here, never by a
// printf of the user's text. A pattern names one file in the folder: separators, "..", quotes and
// control characters are refused, so no pattern can reach outside the folder or break the cue sheet.
#pragma once

#include <string>
#include <string_view>

#include "ripper/parsed.h"

namespace pelorin::ripper {

inline constexpr std::string_view kDefaultNamePattern = "track%02d";

class NamePattern {
 public:
  NamePattern() : pattern_(kDefaultNamePattern) {}
  static Parsed<NamePattern> Parse(std::string_view pattern);

  // The name for a track; the format's extension (".wav") is added unless the name already
  // ends with it.
  std::string FileName(int track, std::string_view extension) const;

 private:
  explicit NamePattern(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_;
};

}  // namespace pelorin::ripper
