// What a text from the disc or a database becomes inside a file name. A title may hold any
// character; a name may not leave its folder, hide itself, or hold what file systems refuse,
// so each text is mended the same way every time:
//   / \ :            become -
//   * ? " < > |      become _
//   control chars    become a space
//   invalid UTF-8    each byte becomes _
//   leading dots     become _ (no hidden name, no "..")
//   leading and trailing spaces, trailing dots: removed (some systems drop them silently)
//   nothing left     _
// and it is cut, on a character's edge, to at most kMaxNamePartBytes bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin::ripper {

inline constexpr std::size_t kMaxNamePartBytes = 120;

std::string SafeNamePart(std::string_view text, std::size_t maxBytes = kMaxNamePartBytes);

// The length of the valid UTF-8 character that starts at `at`; 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// The length of the longest prefix of `text` no longer than `maxBytes` that ends on a UTF-8
// character's edge (`text` being valid UTF-8).
std::size_t Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace pelorin::ripper
