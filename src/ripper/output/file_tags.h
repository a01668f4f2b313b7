// The tags of a rip's FLAC and MP3 files, through TagLib: one list of fields (vorbis_comments.h)
// becomes Vorbis comments in a FLAC file and ID3v2 frames in an MP3 file, each field in the frame
// taggers read it from. The same code writes a file's tags when its audio is written and sets the
// fields known only once the rip is over (the verdict, the codes of the sub-channel), before the
// file is flushed and takes its name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ripper/output/audio_format.h"
#include "ripper/output/vorbis_comments.h"
#include "ripper/result.h"

namespace pelorin::ripper {

// An image to put in the files as their front cover.
struct CoverImage {
  std::vector<std::uint8_t> bytes;
  std::string mimeType;  // "image/jpeg" or "image/png"
};

enum class Id3Version { V24, V23 };

struct TagStyle {
  Id3Version id3 = Id3Version::V24;
  std::shared_ptr<const CoverImage> embedded;  // null: the files hold no picture
};

// Sets each field of `comments` in the file's tags, its values replacing whatever the field held
// (a field given several times keeps every value); fields not given stay as they are. The file
// is opened only when it is a plain file of one name, never through a link. FLAC files take the
// picture of `style` as their front cover; WAV files have no tags and are left as they are.
Result<Done> WriteFileTags(const std::string& path, AudioFormat format, const Comments& comments,
                           const TagStyle& style);

// The ID3v2 tag of `comments` (and the picture of `style`), as it opens an MP3 file, with room
// after it for the fields set later.
std::vector<std::uint8_t> RenderId3Tag(const Comments& comments, const TagStyle& style);

// Bytes a FLAC file needs before its audio for the tags of `comments` and the picture of `style`.
std::size_t FlacTagBytes(const Comments& comments, const TagStyle& style);

}  // namespace pelorin::ripper
