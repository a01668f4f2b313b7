/*
 * Turns a property bag into lines of text and back. Saving formats each entry as name, type and
 * value, escaping strings so that none spans two lines. Loading cuts the text into lines, parses
 * each by its type tag and writes it to a fresh bag, which is returned only if every non-empty
 * line passes.
 */
#include "automation/property_bag_text.h"

#include <charconv>
#include <cstdint>

namespace pelorin::automation {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps on to the character after the backslash; a text that ends in a lone backslash has none
    // and is rejected.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string FormatValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::I2:
      return "I2:" + std::to_string(value.AsI2());
    case VarType::I4:
      return "I4:" + std::to_string(value.AsI4());
    case VarType::Bool:
      return value.AsBool() ? "BOOL:TRUE" : "BOOL:FALSE";
    default:  // the bag holds nothing else
      return "BSTR:" + Escape(value.AsBstr());
  }
}

template <class Int>
std::optional<Variant> ParseInteger(std::string_view text) {
  Int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fit Int and use up the whole text: "40000" as I2 is out of range and "12x"
  // stops early, so both are refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return Variant(value);
}

std::optional<Variant> ParseValue(std::string_view typeAndValue) {
  const std::size_t colon = typeAndValue.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view type = typeAndValue.substr(0, colon);
  const std::string_view text = typeAndValue.substr(colon + 1);
  if (type == "I2") return ParseInteger<std::int16_t>(text);
  if (type == "I4") return ParseInteger<std::int32_t>(text);
  if (type == "BOOL") {
    if (text == "TRUE") return Variant(true);
    if (text == "FALSE") return Variant(false);
    return std::nullopt;
  }
  if (type == "BSTR") {
    auto unescaped = Unescape(text);
    if (!unescaped) return std::nullopt;
    return Variant(std::move(*unescaped));
  }
  return std::nullopt;
}

}  // namespace

std::string SavePropertyBagText(const PropertyBag& bag) {
  std::string text;
  for (const auto& entry : bag.Entries()) text += entry.name + "=" + FormatValue(entry.value) + "\n";
  return text;
}

PropertyBagText LoadPropertyBagText(std::string_view text) {
  PropertyBag bag;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a line feed, end is npos: the substr above takes all that is left, and this empties
    // the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;

    // The first '=' splits the line, because a name cannot contain one while a string value may.
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    const auto value = equals == std::string_view::npos ? std::nullopt : ParseValue(line.substr(equals + 1));
    // Read catches a repeated name, which Write would accept as a replacement, and it ignores
    // case: "Blocks" followed by "blocks" fails on the second line. Write in turn refuses an empty
    // name.
    if (!value || bag.Read(name) || !bag.Write(name, *value)) return {std::nullopt, lineNumber};
  }
  return {std::move(bag), 0};
}

}  // namespace pelorin::automation
