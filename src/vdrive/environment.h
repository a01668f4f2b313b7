// The environment through which `pelorin vdrive` tells the preload library what to emulate.
#pragma once

namespace pelorin::vdrive {

// The device node the library stands in for, e.g. /dev/sr0. Without it the library emulates nothing.
inline constexpr char kNodeVariable[] = "PELORIN_VDRIVE_NODE";
// What the drive holds: "sample", a .cue sheet or a .json description file, as an absolute path.
inline constexpr char kImageVariable[] = "PELORIN_VDRIVE_IMAGE";
// A file that each process appends one line of JSON to when it exits: the drive's time and commands.
inline constexpr char kReportVariable[] = "PELORIN_VDRIVE_REPORT";
// "count": the drive's timing model is counted but never waited for (benchmarks).
inline constexpr char kClockVariable[] = "PELORIN_VDRIVE_CLOCK";
// Set to anything: every call on the node that the library does not answer is named on stderr.
inline constexpr char kTraceVariable[] = "PELORIN_VDRIVE_TRACE";

inline constexpr char kLibraryName[] = "libpelorin_vdrive.so";

}  // namespace pelorin::vdrive
