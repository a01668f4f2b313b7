// A small JSON writer for the tool's machine-readable output: objects, arrays, strings,
// integers, decimals, booleans and null, on one line, commas placed by the writer.
//
// Strings are bytes in the system's code page. Valid UTF-8 passes through; any other byte is
// taken as Latin-1 and written as \u00XX, so the output is always valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::cli {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Number(std::int64_t value);
  // A finite value with that many digits after the point; anything else is written as null.
  JsonWriter& Decimal(double value, int digits);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  void Quoted(std::string_view value);

  std::string text_;
  // One entry per open object or array: whether it already holds a member.
  std::vector<bool> hasMember_;
  bool afterKey_ = false;
};

}  // namespace pelorin::cli
