/*
 * Finds the configuration, loads it and splits it into entries of key, value and line number,
 * without judging whether a key is known or its value fits. ConfigFilePath picks the place from
 * the environment; ReadConfigFile checks what lies there and hands the whole text to
 * ParseConfigText, which stops at the first bad line. An error gains its context on the way back:
 * the parser puts the line number before the reason, and the reader puts the path before that.
 */
#include "cli/config_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace pelorin::cli {
namespace {

// More than anyone writes by hand: a file this large is something else put at the name.
constexpr std::uintmax_t kMaxConfigBytes = 64 * 1024;

std::optional<std::filesystem::path> AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value fails the '/' test too, its first character being the terminator.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// '\r' counts as a blank so that lines ending in CRLF parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// "..." with \" and \\ inside; empty `error` when it is one.
std::string Unquoted(std::string_view text, std::string& error) {
  std::string value;
  // Starts at 1 because the caller has already seen the opening quote.
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (i + 1 != text.size()) error = "text after the closing quote";
      return value;
    }
    if (c == '\\') {
      // The length is tested first, so a backslash at the very end is refused without reading past
      // the text.
      if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\')) {
        error = "only \\\" and \\\\ may follow '\\' in quotes";
        return value;
      }
      value += text[++i];
      continue;
    }
    value += c;
  }
  error = "the quote is not closed";
  return value;
}

}  // namespace

std::optional<std::filesystem::path> ConfigFilePath() {
  if (auto config = AbsoluteFolder("XDG_CONFIG_HOME")) return *config / "pelorin" / kConfigFileName;
  if (auto home = AbsoluteFolder("HOME")) return *home / ".config" / "pelorin" / kConfigFileName;
  return std::nullopt;
}

ripper::Result<std::vector<ConfigEntry>> ParseConfigText(std::string_view text) {
  using Answer = ripper::Result<std::vector<ConfigEntry>>;
  std::vector<ConfigEntry> entries;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack its newline; it then takes all that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so that the number matches what an
    // editor shows.
    ++number;
    const auto fail = [&](const std::string& why) { return Answer::Fail(std::to_string(number) + ": " + why); };
    if (line.empty() || line.front() == '#') continue;
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7F) return fail("a control character");
    }
    // Only the first '=' divides, so "a = b=c" gives the value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected KEY = VALUE");
    const std::string_view key = Trimmed(line.substr(0, equals));
    if (key.empty()) return fail("no key before '='");
    for (const char c : key) {
      if (!IsKeyChar(c)) return fail("a key is lower-case letters, digits and '-', such as format or jitter-mode");
    }
    const std::string_view given = Trimmed(line.substr(equals + 1));
    std::string value(given);
    if (!given.empty() && given.front() == '"') {
      std::string error;
      value = Unquoted(given, error);
      if (!error.empty()) return fail(error);
    }
    entries.push_back({std::string(key), std::move(value), number});
  }
  return entries;
}

ripper::Result<ConfigFile> ReadConfigFile(const std::filesystem::path& path) {
  using Answer = ripper::Result<ConfigFile>;
  ConfigFile file{.path = path, .present = false, .entries = {}};
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Tested before ec, which may also be set when the path does not exist; the other order could
  // turn a missing file into an error.
  if (status.type() == std::filesystem::file_type::not_found) return file;
  if (ec) return Answer::Fail(path.string() + ": " + ec.message());
  if (!std::filesystem::is_regular_file(status)) return Answer::Fail(path.string() + ": not a plain file");
  if (std::filesystem::file_size(path, ec) > kMaxConfigBytes || ec) {
    return Answer::Fail(path.string() + ": larger than a configuration (" + std::to_string(kMaxConfigBytes) + " bytes)");
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) return Answer::Fail(path.string() + ": cannot be read");
  auto entries = ParseConfigText(text);
  // No blank after the colon: "3: no key before '='" becomes "PATH:3: no key before '='".
  if (!entries.Ok()) return Answer::Fail(path.string() + ":" + entries.Error());
  file.present = true;
  file.entries = std::move(*entries);
  return file;
}

}  // namespace pelorin::cli
