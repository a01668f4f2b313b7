#include "emulator/disc/small_text_file.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pelorin::emulator {

TextFileRead ReadSmallTextFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  if (code || !std::filesystem::exists(status)) return TextFileRead::CannotOpen;
  if (!std::filesystem::is_regular_file(status)) return TextFileRead::NotRegularFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) return TextFileRead::CannotOpen;
  // In pieces, so that a small file costs only its size and a large one is refused one piece
  // past the limit without reading the rest.
  text.clear();
  std::array<char, 16 * 1024> piece;
  while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
    text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes) return TextFileRead::TooLarge;
  }
  return in.bad() ? TextFileRead::CannotOpen : TextFileRead::Read;
}

}  // namespace pelorin::emulator
