// A file of a rip appears under its final name only when it is complete. While it is ripped it
// is written under its marked name, a temporary name of its own in the same folder
// (temporary_names.h); once the rip has judged it, it is flushed to the disk and one rename
// within the folder puts the complete file in place, so a reader of the folder sees either the
// whole file or none, and a file that was there before is replaced only by that rename. A file
// that is not complete is left under its kept name, the final name with ".incomplete" added,
// and leaves whatever was under the final name untouched. A name is taken only over nothing or
// a regular file: a link, a folder or anything else there is refused with its reason.
#pragma once

#include <filesystem>
#include <string_view>

#include "ripper/record/rip_summary.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

// The name a file that is not complete is left under.
std::filesystem::path KeptPath(const std::filesystem::path& finalPath);
// The name the control writes the file under while it is ripped: its working name, or the kept
// name in a plan that has none.
inline std::filesystem::path MarkedPath(const PlannedFile& file) {
  return file.working.empty() ? KeptPath(file.path) : file.working;
}

// Renames `from` to `to` when nothing or a regular file is at `to`, and flushes the folder's
// names; empty when done, else why not, with `from` as it was.
std::string GiveFinalName(const std::filesystem::path& from, const std::filesystem::path& to);

// After a pass: every file the pass wrote lies under its marked name, and its record says so
// (writtenAs, place); nothing is renamed.
void RecordMarkedFiles(RipSummary& summary);

// Whether the rip may give the file its final name: every frame read and nothing given up.
bool DeservesFinalName(const FileResult& file);

// Decides where the file stands and puts it there: flushes a file that deserves its final name
// and renames it over what holds that name, and moves any other to its kept name. Fills
// file.writtenAs (empty when nothing was written) and file.place. Call it after the last pass
// that may change the file's verdict: a pass that runs after it cannot take the name back.
void CommitFile(FileResult& file);
void CommitFiles(RipSummary& summary);

// Complete, and under its final name.
bool Delivered(const FileResult& file);
// Every file of a run that started is delivered.
bool AllDelivered(const RipSummary& summary);

}  // namespace pelorin::ripper
