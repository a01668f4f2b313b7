#include "ripper/name_pattern.h"

#include <algorithm>
#include <cctype>

namespace pelorin::ripper {
namespace {

// Longest name most file systems take.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kLongestExtension = ".flac";

struct Expansion {
  std::string name;
  int numberFields = 0;
  std::string error;
};

Expansion Expand(std::string_view pattern, int track) {
  Expansion out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out.name += pattern[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      out.name += '%';
      i = j;
      continue;
    }
    std::size_t width = 0;
    if (j + 1 < pattern.size() && pattern[j] == '0' && pattern[j + 1] >= '1' && pattern[j + 1] <= '9') {
      width = static_cast<std::size_t>(pattern[j + 1] - '0');
      j += 2;
    }
    if (j >= pattern.size() || pattern[j] != 'd') {
      out.error = "only %d, %0Nd (N from 1 to 9) and %% may follow '%'";
      return out;
    }
    std::string digits = std::to_string(track);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    out.name += digits;
    ++out.numberFields;
    i = j;
  }
  return out;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

Parsed<NamePattern> NamePattern::Parse(std::string_view pattern) {
  const auto fail = [&](const std::string& why) {
    return Parsed<NamePattern>::Fail("--name '" + std::string(pattern) + "': " + why);
  };
  if (pattern.empty()) return fail("the pattern is empty");
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return fail("a name may not contain a path separator; use --out for the folder");
    if (byte < 0x20 || byte == 0x7F) return fail("a name may not contain control characters");
    if (c == '"') return fail("a name may not contain '\"'");
  }
  if (pattern.find("..") != std::string_view::npos) return fail("a name may not contain '..'");
  const Expansion widest = Expand(pattern, 99);
  if (!widest.error.empty()) return fail(widest.error);
  if (widest.numberFields != 1) return fail("the pattern needs exactly one track number field such as %02d");
  if (widest.name.size() + kLongestExtension.size() > kMaxNameBytes) return fail("the names would be too long");
  return NamePattern(std::string(pattern));
}

std::string NamePattern::FileName(int track, std::string_view extension) const {
  std::string name = Expand(pattern_, track).name;
  if (!EndsWithIgnoringCase(name, extension)) name += extension;
  return name;
}

}  // namespace pelorin::ripper
