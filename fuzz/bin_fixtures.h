// BIN files and a sheet beside the file a target writes, so that the FILE lines of a sheet and
// the "cue" of a description can name something that loads.
#pragma once

namespace pelorin::fuzzing {

// In the scratch folder: one.bin (3 frames), two.bin (5 frames), sub/three.bin (2 frames),
// odd.bin (not whole frames) and disc.cue, a valid sheet over one.bin and two.bin.
void WriteBinFixtures();

}  // namespace pelorin::fuzzing
