// The rip log: the text people keep beside a rip and share to show how it was made. It tells the
// program, the date, the drive and how it was driven, the disc's table of contents and
// identifiers, and for every file where it lies, its levels, its checksums and what the drive did
// on the way; then the outcome. It is built here from the rip's record alone, so the same record
// always gives the same text; SealLog (log_checksum.h) adds the line that proves it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ripper/disc/disc_layout.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {


struct RipLogHeader {
  std::string program;  // "pelorin 1.4"
  std::string date;     // "2026-12-25 20:28:26 UTC"
  std::string givenOffset = "given";  // where an offset given for the rip came from, in the caller's words
};

// One line of a file's section: "Peak level" and "97.3 %".
struct LogFact {
  std::string label;
  std::string value;
};

// A file's section heading ("Track 03", "Track 00 (hidden before the first track)", "Range of
// frames 0-99") and its lines in the log's order. The rip's picture shows the same lines, so
// that what it says of a file is what the log says, word for word.
std::string FileHeading(const PlannedFile& planned);
std::vector<LogFact> FileFacts(const FileResult& file, const CtdbResult& ctdb);
// The log's last word on the rip: "All 5 file(s) complete and under their final names.", or how
// many failed, or why the extraction did not start.
std::string OutcomeSentence(const RipSummary& summary);

// Every line ends with a line feed.
std::string RipLogText(const RipSummary& summary, const DiscLayout& disc, const RipLogHeader& header);

}  // namespace pelorin::ripper
