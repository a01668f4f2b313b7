// The front cover of the chosen release, from the Cover Art Archive: asked once the release is
// known and before the disc is read, so that the files can hold it, and kept beside them. The
// archive answers /release/MBID/front with a redirect to where the image lies; the client
// follows it under the same limits. Nothing about a cover stops a rip: an image that is missing,
// refused or not one (not JPEG or PNG, too big, cut short) is left out, and the rip's log says why.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "ripper/net/http_get.h"
#include "ripper/output/file_tags.h"

namespace pelorin::ripper {

inline constexpr const char* kCoverArtBaseUrlVariable = "PELORIN_COVERART_URL";
inline constexpr const char* kCoverArtDefaultBaseUrl = "https://coverartarchive.org";
// Covers are scans of a few megabytes at most; anything larger is no cover for a file's tags.
inline constexpr std::size_t kMaxCoverBytes = 10 * 1024 * 1024;

struct CoverArt {
  std::shared_ptr<const CoverImage> image;  // null: none
  std::string status;                        // what happened, for the log
};

// The archive's limits: 5 s to connect, 5 s with nothing received, 30 s for the whole image
// (redirects included), and kMaxCoverBytes of it.
HttpOptions CoverArtHttpOptions();

// "image/jpeg" or "image/png" for a whole image of either kind; empty for anything else,
// including one cut short.
std::string ImageType(std::span<const std::uint8_t> bytes);

// Asks the archive (PELORIN_COVERART_URL when set) for the release's front cover. A release id
// that is not a MusicBrainz id is not asked for.
CoverArt FetchFrontCover(const std::string& releaseId, const std::string& version, HttpOptions options = {});

// The name the cover takes beside the files: cover.jpg, or cover.png for a PNG image.
std::filesystem::path CoverFileName(const CoverImage& image);

}  // namespace pelorin::ripper
