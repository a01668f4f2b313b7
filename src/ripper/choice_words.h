// How the caller names the choices that a rip's records, notices and reasons quote back to the
// user; the ripper itself names no option. A reason about a field names the field at its start
// (result.h), which the caller may name its own way; these are the words inside the texts.
#pragma once

#include <string>

namespace pelorin::ripper {

struct ChoiceWords {
  std::string givenOffset = "given";   // where an offset given for the rip came from
  std::string offline = "offline";     // the choice to look nothing up
  std::string hiddenTrack = "0-";      // how to ask for the frames before the first track, and on
  std::string folder = "the folder";   // how to say where the files go
  std::string release = "a release";   // how to choose a MusicBrainz release
};

}  // namespace pelorin::ripper
