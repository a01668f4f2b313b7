/*
 * Keeps a map from drive model to read offset and turns it into text and back. Loading takes the
 * file's text, splits it into lines and parses each into a model and an offset; one bad line fails
 * the whole load. Saving writes the map out anew through the same quoting, so what was saved reads
 * back equal. The environment decides where the file lies, and nothing here touches the disk until
 * a caller loads or saves.
 */
#include "ripper/offset/remembered_offsets.h"

#include <cstdlib>

#include "ripper/offset/read_window.h"
#include "ripper/offset/remembered_file.h"

namespace pelorin::ripper {
namespace {

constexpr std::string_view kHeader = "# pelorin: the read offset of each drive model, in samples\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Works byte by byte, so text beyond ASCII is escaped one byte at a time: byte E9h becomes \xE9,
// and a"b becomes "a\"b".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed; without the cast, bytes from 80h up would be negative and give a
    // wrong index into kHexDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one quoted text from the front of `rest`; the reason when there is none.
std::string TakeQuoted(std::string_view& rest, std::string& text) {
  // On success rest is left just past the closing quote. The decoded text is appended to what text
  // already holds, so callers pass an empty string; on failure both may be partly changed.
  if (rest.empty() || rest.front() != '"') return "expected a quoted text";
  rest.remove_prefix(1);
  while (!rest.empty() && rest.front() != '"') {
    char c = rest.front();
    rest.remove_prefix(1);
    if (c == '\\') {
      // A backslash at the very end leaves rest empty, which the check after the loop reports as
      // an unended text.
      if (rest.empty()) break;
      c = rest.front();
      rest.remove_prefix(1);
      if (c == 'x') {
        // Both digits are checked for before either is looked at, so a line cut short after \x is
        // never read past its end. \x41 gives 4 * 16 + 1 = 65, the letter A.
        const int high = rest.size() >= 2 ? HexValue(rest[0]) : -1;
        const int low = rest.size() >= 2 ? HexValue(rest[1]) : -1;
        if (high < 0 || low < 0) return "\\x needs two hexadecimal digits";
        c = static_cast<char>(high * 16 + low);
        rest.remove_prefix(2);
      } else if (c != '"' && c != '\\') {
        return std::string("unknown escape \\") + c;
      }
    }
    text += c;
  }
  if (rest.empty()) return "a quoted text does not end";
  rest.remove_prefix(1);
  return {};
}

void SkipBlanks(std::string_view& rest) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
}

// Takes the two quoted texts, then treats all that remains as the offset, so anything after the
// number makes the line fail. offset is set only when the whole line is good.
std::string ReadLine(std::string_view line, DriveModel& model, std::int32_t& offset) {
  std::string_view rest = line;
  if (std::string why = TakeQuoted(rest, model.vendor); !why.empty()) return why;
  SkipBlanks(rest);
  if (std::string why = TakeQuoted(rest, model.product); !why.empty()) return why;
  SkipBlanks(rest);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
  const bool negative = !rest.empty() && rest.front() == '-';
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  // Five digits at most keep value within 99999, so the sum below cannot overflow before the range
  // is checked. Leading zeros count: 05880 passes, 005880 does not.
  if (rest.empty() || rest.size() > 5) return "expected an offset in samples after the product";
  std::int32_t value = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return "expected an offset in samples after the product";
    value = value * 10 + (c - '0');
  }
  if (value > kMaxReadOffsetSamples) {
    return "offset " + std::string(negative ? "-" : "") + std::to_string(value) + " is beyond " +
           std::to_string(kMaxReadOffsetSamples) + " samples either way";
  }
  offset = negative ? -value : value;
  return {};
}

// An unset, empty or relative value counts as no folder, which lets DriveOffsetsFile go on to its
// next choice.
std::optional<std::filesystem::path> AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path folder(value);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

}  // namespace

std::string QuotedModelText(std::string_view text) { return Quoted(text); }
std::string TakeQuotedModelText(std::string_view& rest, std::string& text) { return TakeQuoted(rest, text); }

Result<DriveOffsets> DriveOffsets::FromText(std::string_view text) {
  DriveOffsets offsets;
  std::string problem = ReadRememberedLines(text, [&offsets](std::string_view line) {
    DriveModel model;
    std::int32_t offset = 0;
    if (std::string why = ReadLine(line, model, offset); !why.empty()) return why;
    // A model listed twice keeps the offset of its later line.
    offsets.offsets_[std::move(model)] = offset;
    return std::string{};
  });
  if (!problem.empty()) return Result<DriveOffsets>::Fail(std::move(problem));
  return offsets;
}

// Models come out in map order, by vendor and then product, whatever order they were read in.
// Comments of a loaded file are not kept; only the header is written.
std::string DriveOffsets::Text() const {
  std::string text(kHeader);
  for (const auto& [model, offset] : offsets_) {
    // A positive offset gets its plus sign here, while to_string supplies the minus: +667, -24,
    // and a bare 0.
    text += Quoted(model.vendor) + " " + Quoted(model.product) + " " + (offset > 0 ? "+" : "") +
            std::to_string(offset) + "\n";
  }
  return text;
}

std::optional<std::int32_t> DriveOffsets::Find(const DriveModel& model) const {
  const auto found = offsets_.find(model);
  if (found == offsets_.end()) return std::nullopt;
  return found->second;
}

void DriveOffsets::Remember(const DriveModel& model, std::int32_t offset) { offsets_[model] = offset; }

std::optional<std::filesystem::path> DriveOffsetsFile() {
  if (auto config = AbsoluteFolder("XDG_CONFIG_HOME")) return *config / "pelorin" / kDriveOffsetsName;
  if (auto home = AbsoluteFolder("HOME")) return *home / ".config" / "pelorin" / kDriveOffsetsName;
  return std::nullopt;
}

Result<DriveOffsets> LoadDriveOffsets(const std::filesystem::path& file) {
  const auto text = ReadRememberedFile(file, "drive offsets");
  // The reason already starts with the path, so it is passed on as it is; a parse failure below
  // knows only its line and has the path put before it.
  if (!text.Ok()) return Result<DriveOffsets>::FailAs(text);
  auto offsets = DriveOffsets::FromText(*text);
  if (!offsets.Ok()) return Result<DriveOffsets>::Fail(file.string() + ": " + offsets.Error());
  return offsets;
}

Result<std::filesystem::path> SaveDriveOffsets(const std::filesystem::path& file, const DriveOffsets& offsets) {
  return WriteRememberedFile(file, offsets.Text());
}

}  // namespace pelorin::ripper
