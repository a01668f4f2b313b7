// The process's exit statuses: each kind of failure has its own, so scripts can tell them apart.
#pragma once

namespace pelorin::cli {

enum class ExitStatus : int {
  Success = 0,
  Failed = 1,      // the drive refused a command, or a needed program or file was not usable
  Usage = 2,       // bad command line or bad input; nothing was written
  NoDrive = 3,     // no drive, or not the one asked for
  NoDisc = 4,      // the drive holds no readable disc
  Incomplete = 5,  // a rip ran, but at least one file failed or is incomplete
  NoOffset = 6,    // offset find: the database does not know the disc, could not be asked, or names no offset
  FolderInUse = 7, // another rip holds the folder; nothing was written
};

inline int ToInt(ExitStatus status) { return static_cast<int>(status); }

}  // namespace pelorin::cli
