/*
 * Turns arbitrary text into one component of a file name, reading it a UTF-8 character at a time.
 * SafeNamePart builds a mended copy, then trims and cuts that copy. Utf8SequenceAt decides what
 * counts as a character, both for the mending and for Utf8Prefix, which finds where to cut.
 */
#include "ripper/output/safe_name.h"

#include <cstdint>

namespace pelorin::ripper {
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t point = 0;
  // C0 and C1 could only start overlong two-byte forms, so beginning at C2 leaves length 2 needing
  // no overlong test below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    point = (point << 6) | (byte(at + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and points past U+10FFFF are not characters.
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  // E0 80 AF, for example, decodes to 0x2F with length 3 and is refused, so a slash cannot pass in
  // a longer spelling.
  if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

std::size_t Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = Utf8SequenceAt(text, end);
    const std::size_t step = length == 0 ? 1 : length;
    if (end + step > maxBytes) break;
    end += step;
  }
  return end;
}

std::string SafeNamePart(std::string_view text, std::size_t maxBytes) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) {
      out += '_';
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    const char c = text[i++];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '/': case '\\': case ':': out += '-'; break;
      case '*': case '?': case '"': case '<': case '>': case '|': out += '_'; break;
      default: out += (byte < 0x20 || byte == 0x7F) ? ' ' : c; break;
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  out.erase(0, first == std::string::npos ? out.size() : first);
  for (char& c : out) {
    if (c != '.') break;
    c = '_';
  }
  // The cut comes before the trailing trim because it can expose a space: "abc def" cut to 4 bytes
  // is "abc ", which then becomes "abc".
  out.resize(Utf8Prefix(out, maxBytes));
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out.empty() ? "_" : out;
}

}  // namespace pelorin::ripper
