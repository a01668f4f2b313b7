// The last line of a rip log proves the rest of it: "Log checksum: " and the SHA-256 of every
// byte before that line, in 64 lower-case hexadecimal digits, then a line feed. So
// `head -n -1 rip.log | sha256sum` gives the same digits, and a log that was edited, cut short
// or added to no longer verifies.
#pragma once

#include <string>
#include <string_view>

#include "ripper/result.h"

namespace pelorin::ripper {

inline constexpr std::string_view kLogChecksumPrefix = "Log checksum: ";

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view text);

// The text with its checksum line added; the text should end with a line feed.
std::string SealLog(std::string_view text);

// The checksum when the log's last line is a checksum line that matches all the text before
// it; otherwise why not: no checksum line, text after it, a malformed or cut line, or a digest
// that does not match (the log was edited or truncated).
Result<std::string> VerifyLog(std::string_view log);

}  // namespace pelorin::ripper
