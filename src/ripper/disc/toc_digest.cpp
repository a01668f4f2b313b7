#include "ripper/disc/toc_digest.h"

#include <nettle/base64.h>
#include <nettle/sha1.h>

namespace pelorin::ripper {

std::string TocDigest(std::string_view text) {
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&sha, SHA1_DIGEST_SIZE, digest);
  std::string encoded(BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE), '\0');
  base64_encode_raw(encoded.data(), SHA1_DIGEST_SIZE, digest);
  for (char& c : encoded) {
    if (c == '+') c = '.';
    if (c == '/') c = '_';
    if (c == '=') c = '-';
  }
  return encoded;
}

}  // namespace pelorin::ripper
