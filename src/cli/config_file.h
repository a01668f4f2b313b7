// pelorin.conf: the user's defaults for the options of a rip, one `key = value` a line. The tool
// only reads it: a malformed file is reported with its line and left as it is, never rewritten.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ripper/result.h"

namespace pelorin::cli {

inline constexpr std::string_view kConfigFileName = "pelorin.conf";

struct ConfigEntry {
  std::string key;
  std::string value;
  int line = 0;
};

struct ConfigFile {
  std::filesystem::path path;        // empty: no folder to look in
  bool present = false;
  std::vector<ConfigEntry> entries;  // in the file's order; a key given again is given later
};

// $XDG_CONFIG_HOME/pelorin/pelorin.conf, or $HOME/.config/pelorin/pelorin.conf when
// XDG_CONFIG_HOME is unset, empty or relative (which the XDG rules say to ignore); nothing when
// neither names an absolute folder.
std::optional<std::filesystem::path> ConfigFilePath();

// The entries of a file's text; "LINE: why" for the first line that is none.
//   # a comment          a line whose first character that is not a blank is '#'
//   key = value          the value to the line's end, blanks around it dropped
//   key = "value"        in quotes to keep blanks or a leading quote: \" and \\ inside
ripper::Result<std::vector<ConfigEntry>> ParseConfigText(std::string_view text);

// A file that is not there holds nothing. One that cannot be read, is no plain file or is
// malformed gives "PATH: why" or "PATH:LINE: why".
ripper::Result<ConfigFile> ReadConfigFile(const std::filesystem::path& path);

}  // namespace pelorin::cli
