#include "ripper/coverart/cover_art.h"

#include <algorithm>
#include <cstring>

#include "ripper/musicbrainz/musicbrainz_lookup.h"

namespace pelorin::ripper {
namespace {

std::string BaseUrl() { return ServiceBaseUrl(kCoverArtBaseUrlVariable, kCoverArtDefaultBaseUrl); }

// 8-4-4-4-12 hexadecimal digits: nothing else goes into the address.
bool LooksLikeMbid(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// A PNG is chunks after its signature, the last IEND; walking them finds a file cut short.
bool WholePng(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                                 std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

// A JPEG ends with its end-of-image marker; encoders may leave a few bytes of padding after it.
bool WholeJpeg(std::span<const std::uint8_t> bytes) {
  const std::size_t from = bytes.size() > 64 ? bytes.size() - 64 : 0;
  for (std::size_t i = bytes.size(); i >= from + 2; --i) {
    if (bytes[i - 2] == 0xFF && bytes[i - 1] == 0xD9) return true;
  }
  return false;
}

CoverArt None(std::string why) { return {.image = nullptr, .status = "none: " + std::move(why)}; }

}  // namespace

HttpOptions CoverArtHttpOptions() {
  using namespace std::chrono_literals;
  return {.connectTimeout = 5s, .totalTimeout = 30s, .stallTimeout = 5s, .maxBytes = kMaxCoverBytes, .userAgent = {}};
}

std::string ImageType(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF}) && WholeJpeg(bytes)) return "image/jpeg";
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) && WholePng(bytes)) return "image/png";
  return {};
}

CoverArt FetchFrontCover(const std::string& releaseId, const std::string& version, HttpOptions options) {
  if (!LooksLikeMbid(releaseId)) return None("the release id is not one the archive knows");
  options = CappedFrom(std::move(options), CoverArtHttpOptions());
  // The archive is MusicBrainz's own, and asks what the service asks of the programs that use it.
  if (options.userAgent.empty()) options.userAgent = MusicBrainzUserAgent(version);
  const auto answer = HttpGet(BaseUrl() + "/release/" + releaseId + "/front", options);
  if (!answer.Ok()) return None("no cover could be fetched from the Cover Art Archive (" + answer.Error() + ")");
  if (answer->status == kHttpNotFound) return None("the Cover Art Archive has no front cover of release " + releaseId);
  if (answer->status != kHttpOk) return None("the Cover Art Archive answered HTTP " + std::to_string(answer->status));
  std::string type = ImageType(answer->body);
  if (type.empty()) {
    return None("the answer (" + std::to_string(answer->body.size()) + " bytes) is not a whole JPEG or PNG image");
  }
  auto image = std::make_shared<CoverImage>();
  image->bytes = answer->body;
  image->mimeType = type;
  return {.image = std::move(image),
          .status = "front cover of release " + releaseId + " (" + (type == "image/png" ? "PNG" : "JPEG") + ", " +
                    std::to_string(answer->body.size()) + " bytes)"};
}

std::filesystem::path CoverFileName(const CoverImage& image) {
  return image.mimeType == "image/png" ? "cover.png" : "cover.jpg";
}

}  // namespace pelorin::ripper
