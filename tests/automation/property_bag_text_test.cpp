/*
 * Checks the text form of a PropertyBag by saving bags and loading text back. An entry becomes one
 * NAME=TYPE:VALUE line, so the cases go from exact output, through a save and load round trip, to
 * text the loader must refuse with a line number counted from 1. The last two tests turn to the
 * bag itself, whose Write has to refuse names and values that such a line could not carry.
 */
#include "automation/property_bag_text.h"

#include <gtest/gtest.h>

#include <string>

#include "automation_printers.h"

namespace pelorin::automation {
namespace {

TEST(PropertyBagTextTest, WritesOneTypedLinePerEntry) {
  PropertyBag bag;
  ASSERT_TRUE(bag.Write("_Version", Variant(std::int32_t{0x00010004})));
  ASSERT_TRUE(bag.Write("UseExternalEncoder", Variant(false)));
  ASSERT_TRUE(bag.Write("Blocks", Variant(std::int16_t{-27})));
  ASSERT_TRUE(bag.Write("Log", Variant("C:\\logs\\a\nb")));
  // 0x00010004 is 65536 + 4, hence 65540. The line feed in Log must come out escaped, since a raw
  // one would end the entry early.
  EXPECT_EQ(SavePropertyBagText(bag),
            "_Version=I4:65540\n"
            "UseExternalEncoder=BOOL:FALSE\n"
            "Blocks=I2:-27\n"
            "Log=BSTR:C:\\\\logs\\\\a\\nb\n");
}

TEST(PropertyBagTextTest, EveryValueReadsBackAsWritten) {
  // The values sit where a round trip could slip: the ends of the integer ranges, three kinds of
  // line break, a backslash followed by a plain n, and '=' and ':' inside a value, where they must
  // not split the line again.
  const std::pair<const char*, Variant> entries[] = {
      {"i2min", Variant(std::int16_t{-32768})},
      {"i4max", Variant(std::int32_t{2147483647})},
      {"on", Variant(true)},
      {"empty", Variant("")},
      {"lines", Variant("one\ntwo\r\nthree\r")},
      {"escapes", Variant("\\n is not a line feed\\")},
      {"punctuation", Variant("a=b:c I2:5 ")},
      {"spaced name", Variant(" x ")},
  };
  PropertyBag bag;
  for (const auto& [name, value] : entries) ASSERT_TRUE(bag.Write(name, value)) << name;

  const PropertyBagText loaded = LoadPropertyBagText(SavePropertyBagText(bag));
  ASSERT_TRUE(loaded.bag.has_value()) << "bad line " << loaded.badLine;
  ASSERT_EQ(loaded.bag->Entries().size(), std::size(entries));
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    EXPECT_EQ(loaded.bag->Entries()[i].name, entries[i].first);
    EXPECT_EQ(loaded.bag->Entries()[i].value, entries[i].second) << entries[i].first;
  }
}

TEST(PropertyBagTextTest, AcceptsCrLfAndBlankLines) {
  const PropertyBagText loaded = LoadPropertyBagText("a=I2:1\r\n\r\n\nb=BSTR:x\r\n");
  ASSERT_TRUE(loaded.bag.has_value());
  EXPECT_EQ(loaded.bag->Read("a"), Variant(std::int16_t{1}));
  EXPECT_EQ(loaded.bag->Read("b"), Variant("x"));
}

TEST(PropertyBagTextTest, DamagedTextIsRefusedWithItsLine) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"no equals sign", 1},
      {"a=I2:1\nb=I3:1", 2},
      {"a=I2:40000", 1},
      {"a=I4:2147483648", 1},
      {"a=I2:", 1},
      {"a=I2: 5", 1},
      {"a=I2:5x", 1},
      {"a=I2", 1},
      {"a=BOOL:yes", 1},
      {"a=BOOL:true", 1},
      {"a=BSTR:bad\\q", 1},
      {"a=BSTR:ends in\\", 1},
      {"=I2:1", 1},
      {"a=I2:1\n\nA=I2:2", 3},  // the same name twice
      {"a=I2:-32769", 1},
      {"a=I2:+5", 1},
      {"a=I4:-2147483649", 1},
      {"a=I2:0x10", 1},
      {"a=I2:1e3", 1},
      {"a=i2:5", 1},
      {"a=BOOL:", 1},
      {"a=BSTR", 1},
      {"a=I2:1\n=", 2},
  };
  for (const auto& [text, line] : cases) {
    const PropertyBagText loaded = LoadPropertyBagText(text);
    EXPECT_FALSE(loaded.bag.has_value()) << text;
    EXPECT_EQ(loaded.badLine, line) << text;
  }
}

TEST(PropertyBagTextTest, GarbageOfAnyLengthIsRefusedAtItsLine) {
  // The explicit length 7 keeps the NUL after the 5; taken from the literal alone, the string
  // would stop there and be a valid entry.
  const std::pair<std::string, std::size_t> cases[] = {
      {std::string("a=I2:5\0", 7), 1},
      {"a=I4:" + std::string(1000, '9'), 1},
      {std::string(1 << 20, 'x'), 1},
      {"a=I2:1\n" + std::string(1 << 16, '='), 2},
      {"a=I2:1\r\nb=BOOL:TRUE\r\n\x01\x02\xff", 3},
  };
  for (const auto& [text, line] : cases) {
    const PropertyBagText loaded = LoadPropertyBagText(text);
    EXPECT_FALSE(loaded.bag.has_value()) << text.substr(0, 40);
    EXPECT_EQ(loaded.badLine, line) << text.substr(0, 40);
  }
}

TEST(PropertyBagTest, RefusesWhatTheTextStoreCouldNotHold) {
  PropertyBag bag;
  Variant variable(std::int16_t{1});
  // The value is one the bag takes, so the name alone causes the refusal.
  for (const char* name : {"", "a=b", "a\nb", "a\rb"}) EXPECT_FALSE(bag.Write(name, Variant(std::int16_t{1}))) << name;
  for (const Variant& value : {Variant(), Variant::Null(), Variant::Error(kFail), Variant(DispatchPtr()),
                               Variant::Ref(variable)}) {
    EXPECT_FALSE(bag.Write("x", value)) << ::testing::PrintToString(value);
  }
  EXPECT_TRUE(bag.Entries().empty());
}

TEST(PropertyBagTest, RewritingANameKeepsItsPlace) {
  PropertyBag bag;
  ASSERT_TRUE(bag.Write("First", Variant(std::int16_t{1})));
  ASSERT_TRUE(bag.Write("Second", Variant(std::int16_t{2})));
  // Another case and another type still replace the first entry, which keeps its index and its
  // first spelling.
  ASSERT_TRUE(bag.Write("FIRST", Variant("one")));
  ASSERT_EQ(bag.Entries().size(), 2u);
  EXPECT_EQ(bag.Entries()[0].name, "First");
  EXPECT_EQ(bag.Entries()[0].value, Variant("one"));
  EXPECT_EQ(bag.Read("first"), Variant("one"));
  EXPECT_EQ(bag.Read("third"), std::nullopt);
}

}  // namespace
}  // namespace pelorin::automation
