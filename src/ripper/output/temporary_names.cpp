/*
 * Makes hidden working names in the final file's own folder, and derives from one of them a
 * sibling that keeps its random part.
 */
#include "ripper/output/temporary_names.h"

#include <cstdint>
#include <random>
#include <string>

namespace pelorin::ripper {

std::filesystem::path TemporaryPath(const std::filesystem::path& finalPath, std::string_view suffix) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::uint32_t bits = source();
  std::string random(kRandomPartBytes, '0');
  for (char& digit : random) {
    // Eight digits of four bits use up the 32 bits drawn, lowest first: 0x1234abcd gives
    // "dcba4321".
    digit = kHex[bits & 0xF];
    bits >>= 4;
  }
  std::string name = "." + finalPath.filename().string() + "." + random + std::string(suffix);
  return finalPath.parent_path() / name;
}

std::filesystem::path SiblingTemporary(const std::filesystem::path& temporary, std::string_view suffix) {
  std::string name = temporary.filename().string();
  // Only kWorkingSuffix is replaced; a name with another ending keeps it and gets the new suffix
  // after it.
  if (name.size() > kWorkingSuffix.size() && name.ends_with(kWorkingSuffix)) {
    name.resize(name.size() - kWorkingSuffix.size());
  }
  return temporary.parent_path() / (name + std::string(suffix));
}

}  // namespace pelorin::ripper
