// The module's resources as the system reads them: the type name, and the pictures with the
// sizes and colour depths that containers and the About box expect.
#include <gtest/gtest.h>

#include <cstring>

#include "com/resource_ids.h"
#include "com_test_support.h"
#include "control/pelorin_ids.h"

namespace pelorin {
namespace {

class ModuleResources : public ::testing::Test {
 protected:
  // The resource's bytes, or null when the module has no such resource.
  const BYTE* Find(LPCSTR type, int id) {
    const HRSRC found = FindResourceA(module_.Handle(), MAKEINTRESOURCEA(id), type);
    // Resource memory belongs to the loaded module, so the pointer needs no freeing and stays
    // valid while module_ keeps the module loaded.
    return found == nullptr ? nullptr : static_cast<const BYTE*>(LockResource(LoadResource(module_.Handle(), found)));
  }

  testing::PelorinModule module_;
};

TEST_F(ModuleResources, TypeNameIsStringOne) {
  char text[64] = {};
  // LoadString returns the number of characters copied, so 0 means that the string is missing.
  ASSERT_GT(LoadStringA(module_.Handle(), PELORIN_IDS_TYPE_NAME, text, sizeof text), 0);
  EXPECT_STREQ(text, kTypeName);
}

TEST_F(ModuleResources, BitmapsHaveTheirSizesAndColourDepths) {
  struct Case {
    int id;
    LONG width;
    LONG height;
    WORD bitsPerPixel;
  };
  for (const Case& c : {Case{PELORIN_IDB_TOOLBOX, 16, 15, 4}, Case{PELORIN_IDB_ABOUT, 180, 120, 8}}) {
    SCOPED_TRACE(c.id);
    const BYTE* bitmap = Find(reinterpret_cast<LPCSTR>(RT_BITMAP), c.id);
    ASSERT_NE(bitmap, nullptr);
    // A bitmap resource has no file header and begins with this structure.
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap, sizeof header);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, c.height);
    EXPECT_EQ(header.biBitCount, c.bitsPerPixel);
  }
}

TEST_F(ModuleResources, IconHoldsA32And16PixelImageOfSixteenColours) {
#pragma pack(push, 2)
  // Packed to 2 bytes the entry takes 14 bytes, as stored in the resource. Default alignment would
  // pad it to 16, and the second entry would be read from the wrong place.
  struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  const BYTE* group = Find(reinterpret_cast<LPCSTR>(RT_GROUP_ICON), PELORIN_IDI_CONTROL);
  ASSERT_NE(group, nullptr);
  WORD count = 0;
  // The group starts with three words: reserved, type and count. The count is therefore at byte 4
  // and the entries begin at byte 6.
  std::memcpy(&count, group + 4, sizeof count);
  ASSERT_EQ(count, 2);
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry;
    // Entry 1 is at 6 + 1 x 14 = byte 20. Copying avoids reading through a misaligned pointer.
    std::memcpy(&entry, group + 6 + i * sizeof(GroupEntry), sizeof entry);
    // The order counts too: the 32 pixel image has to come first.
    const BYTE size = i == 0 ? 32 : 16;
    EXPECT_EQ(entry.width, size);
    EXPECT_EQ(entry.height, size);
    EXPECT_EQ(entry.colours, 16);
    EXPECT_EQ(entry.bitsPerPixel, 4);
  }
}

TEST_F(ModuleResources, TypeLibraryAndAboutDialogAreThere) {
  EXPECT_NE(Find("TYPELIB", PELORIN_TYPELIB), nullptr);
  EXPECT_NE(Find(reinterpret_cast<LPCSTR>(RT_DIALOG), PELORIN_IDD_ABOUT), nullptr);
}

}  // namespace
}  // namespace pelorin
