// Where a ripped file stands once its rip is over. A file takes its final name only when it is
// complete; until then, and for good if it is not, it lies under its marked name beside it.
#pragma once

#include <string>

namespace pelorin::ripper {

struct FilePlace {
  enum class Kind {
    NotWritten,  // nothing of this rip's file is on the disk: never reached, or never created
    Final,       // complete, under its final name
    Marked,      // under its marked name
  } kind = Kind::NotWritten;
  // A file that was under the final name before the rip is still there, untouched, because this
  // rip's file is not complete.
  bool olderKept = false;
  // Why a complete file could not take its final name; empty otherwise.
  std::string problem;
};

}  // namespace pelorin::ripper
