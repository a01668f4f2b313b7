#include "ripper/record/log_checksum.h"

#include <nettle/sha2.h>

#include <array>
#include <cstdint>

namespace pelorin::ripper {
namespace {

constexpr std::size_t kDigestDigits = 2 * SHA256_DIGEST_SIZE;

bool IsLowerHex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string Sha256Hex(std::string_view text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::string SealLog(std::string_view text) {
  std::string sealed(text);
  sealed += kLogChecksumPrefix;
  sealed += Sha256Hex(text);
  sealed += '\n';
  return sealed;
}

Result<std::string> VerifyLog(std::string_view log) {
  using Answer = Result<std::string>;
  // The last checksum line counts: one quoted earlier in the log is part of the text it covers.
  std::size_t at = std::string_view::npos;
  if (log.starts_with(kLogChecksumPrefix)) at = 0;
  const std::string marker = "\n" + std::string(kLogChecksumPrefix);
  if (const auto found = log.rfind(marker); found != std::string_view::npos) at = found + 1;
  if (at == std::string_view::npos) return Answer::Fail("no checksum line: not a rip log, or cut before its end");

  const std::string_view body = log.substr(0, at);
  std::string_view line = log.substr(at + kLogChecksumPrefix.size());
  const auto end = line.find('\n');
  if (end != std::string_view::npos && end + 1 != line.size()) {
    return Answer::Fail("text follows the checksum line: something was added to the log");
  }
  const bool ended = end != std::string_view::npos;
  if (ended) line = line.substr(0, end);
  if (!IsLowerHex(line) || line.size() > kDigestDigits) return Answer::Fail("the checksum line is malformed");
  if (line.size() < kDigestDigits || !ended) return Answer::Fail("the checksum line is cut short: the log was truncated");
  if (line != Sha256Hex(body)) {
    return Answer::Fail("the checksum does not match: the log was edited or truncated");
  }
  return std::string(line);
}

}  // namespace pelorin::ripper
