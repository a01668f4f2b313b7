// A file of a rip appears under its final name only when it is complete. While it is ripped it
// is written under its marked name, the final name with ".incomplete" added, in the same folder;
// once the rip has judged it, one rename within the folder puts a complete file in place, so a
// reader of the folder sees either the whole file or none, and a file that was there before is
// replaced only by that rename. A file that is not complete keeps its marked name, and leaves
// whatever was under the final name untouched.
#pragma once

#include <filesystem>
#include <string_view>

#include "ripper/record/rip_summary.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

inline constexpr std::string_view kMarkedSuffix = ".incomplete";

// The name the control writes the file under while it is ripped.
std::filesystem::path MarkedPath(const std::filesystem::path& finalPath);
inline std::filesystem::path MarkedPath(const PlannedFile& file) { return MarkedPath(file.path); }

// After a pass: every file the pass wrote lies under its marked name, and its record says so
// (writtenAs, place); nothing is renamed.
void RecordMarkedFiles(RipSummary& summary);

// Whether the rip may give the file its final name: every frame read and nothing given up.
bool DeservesFinalName(const FileResult& file);

// Decides where the file stands and puts it there: renames a file that deserves its final name
// over whatever holds that name, and leaves any other under its marked name. Fills
// file.writtenAs (empty when nothing was written) and file.place. Call it after the last pass
// that may change the file's verdict: a pass that runs after it cannot take the name back.
void CommitFile(FileResult& file);
void CommitFiles(RipSummary& summary);

// Complete, and under its final name.
bool Delivered(const FileResult& file);
// Every file of a run that started is delivered.
bool AllDelivered(const RipSummary& summary);

}  // namespace pelorin::ripper
