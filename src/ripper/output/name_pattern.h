// The name pattern: how a track becomes a file name inside the rip's folder.
//   %d, %0Nd (N from 1 to 9)   the track number, with at least N digits
//   {track}                    the track number with two digits
//   {title} {artist} {album} {albumartist} {year} {disc}
//                              what is known of the track and the disc
//   %%                         a percent sign
// They are expanded here, never by a printf of the user's text. A `/` in a pattern makes a folder
// inside the rip's folder: "{albumartist} - {album}/{track}. {artist} - {title}". No part may be
// empty or start with '.', the pattern's own text may hold no '\\', "..", quote or control
// character, and the texts it takes from the disc or a database are made safe (safe_name.h), each
// part alike, so no name reaches outside the folder, hides itself or breaks the cue sheet.
// The records' pattern names the cue sheet, the log and the playlist from the disc's texts alone.
#pragma once

#include <string>
#include <string_view>

#include "ripper/choice_words.h"
#include "ripper/result.h"

namespace pelorin::ripper {

inline constexpr std::string_view kDefaultNamePattern = "track%02d";
inline constexpr std::string_view kDefaultRecordsPattern = "rip";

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
  // A track's pattern: its file's own name (after the last '/') holds exactly one track number.
  static Result<NamePattern> Parse(std::string_view pattern, const ChoiceWords& words = {});
  // The records' pattern: no track number and no track's texts, only the disc's.
  static Result<NamePattern> ParseRecords(std::string_view pattern, const ChoiceWords& words = {});
  static NamePattern Records() { return NamePattern(std::string(kDefaultRecordsPattern)); }

  // The name for a track, inside the rip's folder: folders and the file, joined by '/'; the
  // format's extension (".wav") is added unless the name already ends with it. Every part is at
  // most kMaxFinalNameBytes long, the file's with the extension, cut on a character's edge.
  std::string FileName(const NameFields& fields, std::string_view extension) const;
  std::string FileName(int track, std::string_view extension) const {
    return FileName(NameFields{.track = track}, extension);
  }
  const std::string& Text() const { return pattern_; }

 private:
  explicit NamePattern(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_{};
};

}  // namespace pelorin::ripper
