/*
 * Loads small text files whole, saves them whole, and walks their text line by line. Failures come
 * back as text, led by the path for file trouble and by the line number for a bad line. The
 * functions share no state: a caller loads the text, passes it to the line walker with a parser of
 * its own, and later saves a complete new text.
 */
#include "ripper/offset/remembered_file.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

#include "ripper/output/atomic_file.h"

namespace pelorin::ripper {
namespace {

// Far more than a few drive models take; a larger file is not ours.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

}  // namespace

Result<std::string> ReadRememberedFile(const std::filesystem::path& file, std::string_view what) {
  using Answer = Result<std::string>;
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // Tested before ec, because status() can set ec for a missing file too; in the other order a
  // first run would fail instead of starting with nothing.
  if (status.type() == std::filesystem::file_type::not_found) return std::string{};
  if (ec) return Answer::Fail(file.string() + ": " + ec.message());
  if (!std::filesystem::is_regular_file(status)) return Answer::Fail(file.string() + ": not a regular file");
  // When file_size fails it returns the largest uintmax_t and sets ec, so a file whose size cannot
  // be had is refused as well.
  if (std::filesystem::file_size(file, ec) > kMaxFileBytes || ec) {
    return Answer::Fail(file.string() + ": larger than a file of " + std::string(what) + " can be");
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // An empty file sets failbit on text, not on in, so it passes the check below and gives an empty
  // string.
  text << in.rdbuf();
  if (!in) return Answer::Fail(file.string() + ": cannot be read");
  return text.str();
}

Result<std::filesystem::path> WriteRememberedFile(const std::filesystem::path& file, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    return Result<std::filesystem::path>::Fail(file.parent_path().string() + ": cannot be made: " + ec.message());
  }
  // The temporary has a name of its own, so that two runs saving at once never write into one.
  return WriteFileAtomically(file, text);
}

std::string ReadRememberedLines(std::string_view text, const std::function<std::string(std::string_view)>& read) {
  int number = 0;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    // Counted before blanks and comments are skipped, so the number reported is the line's place
    // in the whole file.
    ++number;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line == "\r" || line.front() == '#') continue;
    if (std::string why = read(line); !why.empty()) return "line " + std::to_string(number) + ": " + why;
  }
  return {};
}

}  // namespace pelorin::ripper
