// Where the tool's words go: results on standard output, one line per failure on standard
// error, each written at once so that pipes and terminals see events as they happen.
#pragma once

#include <string>
#include <string_view>

#include "cli/exit_status.h"

namespace pelorin::cli {

void WriteOut(std::string_view text);
// Writes "pelorin: <message>" as one line on standard error and returns the status.
ExitStatus Fail(ExitStatus status, std::string_view message);
// Writes "pelorin: <message>" as one line on standard error and changes no status: what the
// ripper warns of on its way (a remembered file that cannot be read) while the command goes on.
void Warn(const std::string& message);
// Writes "pelorin: <message>" on standard error, each line break kept and every other control
// character escaped: something the user should know that is no failure.
void Notice(std::string_view message);
// Text from outside (a database's answer, a name in a file the user was given) as a report shows
// it: every control character a space, so that it cannot drive a terminal.
std::string Shown(std::string_view text);

}  // namespace pelorin::cli
