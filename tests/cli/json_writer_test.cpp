#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pelorin::cli {
namespace {

TEST(CliJsonWriterTest, PlacesCommasAndNestsAsWritten) {
  JsonWriter json;
  json.BeginObject().Key("a").Number(-3).Key("b").BeginArray().Bool(true).Null().String("x").BeginObject().EndObject();
  json.EndArray().Key("c").BeginArray().EndArray().EndObject();
  EXPECT_EQ(json.Text(), R"({"a":-3,"b":[true,null,"x",{}],"c":[]})");
}

TEST(CliJsonWriterTest, EscapesSoThatAParserGetsTheBytesBack) {
  struct Case {
    std::string raw;
    const char* written;
    std::string parsed;  // as UTF-8
  } const cases[] = {
      {"plain", R"("plain")", "plain"},
      {"q\"b\\s/", R"("q\"b\\s/")", "q\"b\\s/"},
      {"a\nb\rc\td", R"("a\nb\rc\td")", "a\nb\rc\td"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")", std::string("\x01\x1f\x7f", 3)},
      {std::string("nul\0x", 5), R"("nul\u0000x")", std::string("nul\0x", 5)},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
      // Not UTF-8: a Latin-1 e-acute, a lone continuation byte, an overlong slash, a surrogate, a cut sequence.
      {"caf\xe9", R"("caf\u00e9")", "caf\xc3\xa9"},
      {"\x80", R"("\u0080")", "\xc2\x80"},
      {"\xc0\xaf", R"("\u00c0\u00af")", "\xc3\x80\xc2\xaf"},
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")", "\xc3\xad\xc2\xa0\xc2\x80"},
      {"\xe2\x82", R"("\u00e2\u0082")", "\xc3\xa2\xc2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    JsonWriter json;
    json.String(c.raw);
    EXPECT_EQ(json.Text(), c.written);
    EXPECT_EQ(nlohmann::json::parse(json.Text()).get<std::string>(), c.parsed);
  }
}

TEST(CliJsonWriterTest, KeysAreEscapedToo) {
  JsonWriter json;
  json.BeginObject().Key("a\"b").Number(1).EndObject();
  EXPECT_EQ(nlohmann::json::parse(json.Text())["a\"b"], 1);
}

}  // namespace
}  // namespace pelorin::cli
