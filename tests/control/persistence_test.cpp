// The five properties with the host's document: saved, reloaded, reset.
#include <gtest/gtest.h>

#include "automation/automation_printers.h"
#include "automation/property_bag_text.h"
#include "control_rig.h"

namespace pelorin {
namespace {

using automation::PropertyBag;
using automation::Variant;

TEST(Persistence, SaveWritesTheVersionStampThenTheFiveEntries) {
  testing::ControlRig rig({});
  auto& control = rig.Control();
  control.SetUseExternalEncoder(true);
  control.SetJitterMode(Always);
  control.SetJitterOverLap(4);
  ASSERT_TRUE(control.SetBlocks(13));
  control.SetReadRetries(9);
  PropertyBag bag;
  ASSERT_TRUE(control.Save(bag, true));
  EXPECT_FALSE(control.IsModified());

  std::vector<std::string> names;
  for (const auto& [name, value] : bag.Entries()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_Version", "_ExtentX", "_ExtentY", "_StockProps", "UseExternalEncoder",
                                             "JitterMode", "JitterOverLap", "Blocks", "ReadRetries"}));
  EXPECT_EQ(bag.Read("_Version"), Variant(0x00010004));
  EXPECT_EQ(bag.Read("Blocks"), Variant(std::int16_t{13}));

  testing::ControlRig other({});
  const std::string text = automation::SavePropertyBagText(bag);
  const auto reread = automation::LoadPropertyBagText(text);
  ASSERT_TRUE(reread.bag) << "bad line " << reread.badLine;
  other.Control().Load(*reread.bag);
  EXPECT_TRUE(other.Control().GetUseExternalEncoder());
  EXPECT_EQ(other.Control().GetJitterMode(), Always);
  EXPECT_EQ(other.Control().GetJitterOverLap(), 4);
  EXPECT_EQ(other.Control().GetBlocks(), 13);
  EXPECT_EQ(other.Control().GetReadRetries(), 9);
}

TEST(Persistence, MissingEntriesAndResetGiveTheDefaults) {
  testing::ControlRig rig({});
  auto& control = rig.Control();
  PropertyBag partial;
  partial.Write("JitterOverLap", Variant(std::int16_t{6}));
  control.Load(partial);
  EXPECT_EQ(control.GetBlocks(), 27);
  EXPECT_EQ(control.GetReadRetries(), 3);
  EXPECT_EQ(control.GetJitterOverLap(), 6);

  control.SetReadRetries(8);
  control.InitNew();
  EXPECT_EQ(control.GetReadRetries(), 3);
  EXPECT_EQ(control.GetJitterOverLap(), 0);
  EXPECT_FALSE(control.IsModified());
}

TEST(Persistence, StoredBlockCountsTheWriterWouldRefuseBecomeTheDefault) {
  testing::ControlRig rig({});
  for (const std::int16_t stored : {std::int16_t{0}, std::int16_t{-5}, std::int16_t{28}, std::int16_t{500}}) {
    PropertyBag bag;
    bag.Write("Blocks", Variant(stored));
    rig.Control().Load(bag);
    EXPECT_EQ(rig.Control().GetBlocks(), 27) << stored;
  }
  PropertyBag fine;
  fine.Write("Blocks", Variant(std::int16_t{5}));
  rig.Control().Load(fine);
  EXPECT_EQ(rig.Control().GetBlocks(), 5);
}

}  // namespace
}  // namespace pelorin
