// What `pelorin help` says: the whole usage, or one command's synopsis and the options that
// apply to it (`help rip`, `rip --help`).
#pragma once

#include <string>

#include "cli/command_line.h"

namespace pelorin::cli {

std::string UsageText();
std::string CommandHelp(Command command);
// "pelorin 1.4": what --version prints.
std::string VersionText();

}  // namespace pelorin::cli
