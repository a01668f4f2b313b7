#include "cli/json_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pelorin::cli {
namespace {

// Length of the UTF-8 sequence that starts the text, or 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  struct Form {
    unsigned char firstLead, lastLead;
    std::size_t length;
    std::uint32_t min, leadBits;
  };
  static constexpr Form kForms[] = {{0xC2, 0xDF, 2, 0x80, 0x1F}, {0xE0, 0xEF, 3, 0x800, 0x0F}, {0xF0, 0xF4, 4, 0x10000, 0x07}};
  const Form* form = nullptr;
  for (const Form& f : kForms) {
    if (lead >= f.firstLead && lead <= f.lastLead) form = &f;
  }
  if (form == nullptr) return 0;
  const std::size_t length = form->length;
  const std::uint32_t min = form->min;
  std::uint32_t code = lead & form->leadBits;
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = code << 6 | (next & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasMember_.empty()) {
    if (hasMember_.back()) text_ += ',';
    hasMember_.back() = true;
  }
}

void JsonWriter::Quoted(std::string_view value) {
  text_ += '"';
  while (!value.empty()) {
    const auto c = static_cast<unsigned char>(value.front());
    std::size_t taken = 1;
    char escape[8] = {};
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += static_cast<char>(c);
    } else if (c == '\n') {
      text_ += "\\n";
    } else if (c == '\r') {
      text_ += "\\r";
    } else if (c == '\t') {
      text_ += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      text_ += escape;
    } else if (c < 0x80) {
      text_ += static_cast<char>(c);
    } else if (const std::size_t length = Utf8SequenceLength(value); length != 0) {
      text_.append(value.substr(0, length));
      taken = length;
    } else {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      text_ += escape;
    }
    value.remove_prefix(taken);
  }
  text_ += '"';
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  text_ += '{';
  hasMember_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  text_ += '}';
  hasMember_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  text_ += '[';
  hasMember_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  text_ += ']';
  hasMember_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Quoted(key);
  text_ += ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
  BeforeValue();
  Quoted(value);
  return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Decimal(double value, int digits) {
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(digits, 0, 9), value);
  text_ += text;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

}  // namespace pelorin::cli
