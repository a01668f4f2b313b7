// The name pattern: how a track becomes a file name inside the rip's folder.
//   %d, %0Nd (N from 1 to 9)   the track number, with at least N digits
//   {track}                    the track number with two digits
//   {title} {artist} {album} {albumartist} {year} {disc}
//                              what is known of the track and the disc
//   %%                         a percent sign
// They are expanded here, never by a printf of the user's text. A pattern names one file in the
// folder: its own text may hold no separator, "..", quote or control character, and the texts it
// takes from the disc or a database are made safe (safe_name.h), so no name reaches outside the
// folder or breaks the cue sheet.
#pragma once

#include <string>
#include <string_view>

#include "ripper/choice_words.h"
#include "ripper/result.h"

namespace pelorin::ripper {

inline constexpr std::string_view kDefaultNamePattern = "track%02d";

// What a name may say of its track; an empty text is not known.
struct NameFields {
  int track = 0;
  std::string title{};        // "Track 03" when not known
  std::string artist{};       // "Unknown Artist"
  std::string album{};        // "Unknown Album"
  std::string albumArtist{};  // the artist when not known
  std::string year{};         // "0000"
  int disc = 1;
};

class NamePattern {
 public:
  NamePattern() : pattern_(kDefaultNamePattern) {}
  static Result<NamePattern> Parse(std::string_view pattern, const ChoiceWords& words = {});

  // The name for a track; the format's extension (".wav") is added unless the name already
  // ends with it. At most 255 bytes with the extension, cut on a character's edge.
  std::string FileName(const NameFields& fields, std::string_view extension) const;
  std::string FileName(int track, std::string_view extension) const {
    return FileName(NameFields{.track = track}, extension);
  }

 private:
  explicit NamePattern(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_{};
};

}  // namespace pelorin::ripper
