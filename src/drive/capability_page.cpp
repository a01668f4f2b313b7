/*
 * Maps capability members to bits of a capabilities page already read from the drive, and decodes
 * its loading mechanism; nothing here sends a command. Lookups go straight to a table row by
 * member value, so a new member needs its row at the matching position, or the build stops.
 */
#include "drive/capability_page.h"

namespace pelorin {

// Byte 3 bit 3 has no member: DVD-R write sits at bit 4 and DVD-RAM write at bit 5.
constexpr std::array<CapabilityBit, 36> kCapabilityBits = {{
    {ReadsCDR, 2, 0},
    {ReadsCDRW, 2, 1},
    {ReadsFPMethod2, 2, 2},
    {ReadsDVDROM, 2, 3},
    {ReadsDVDR, 2, 4},
    {ReadsDVDRam, 2, 5},
    {WritesCDR, 3, 0},
    {WritesCDRW, 3, 1},
    {WritesTest, 3, 2},
    {WriteDVDR, 3, 4},
    {WriteDVDRam, 3, 5},
    {PlaysAudio, 4, 0},
    {DeliversComposite, 4, 1},
    {SupportsDigitalPort1, 4, 2},
    {SupportsDigitalPort2, 4, 3},
    {ReadsMode2Form1, 4, 4},
    {ReadsMode2Form2, 4, 5},
    {ReadsMultiSession, 4, 6},
    {UsesCDDACmd, 5, 0},
    {AccurateCDDA, 5, 1},
    {ReadsRW, 5, 2},
    {ReadsRWSubDeint, 5, 3},
    {SupportsC2Pointers, 5, 4},
    {ReadsISRC, 5, 5},
    {ReadsUPC, 5, 6},
    {ReadsBarCode, 5, 7},
    {LockSupported, 6, 0},
    {LockState, 6, 1},
    {PreventAllowJumper, 6, 2},
    {EjectSupported, 6, 3},
    {SupportsSeprateVolume, 7, 0},
    {SupportsMuteSeperate, 7, 1},
    {SupportsDiscPresent, 7, 2},
    {SWSlotSelect, 7, 3},
    {SupportsSideChange, 7, 4},
    {ReadsPWLeadIn, 7, 5},
}};

namespace {

constexpr bool RowsFollowTheMembers() {
  for (std::size_t i = 0; i < kCapabilityBits.size(); ++i) {
    if (kCapabilityBits[i].member != static_cast<std::int32_t>(i)) return false;
  }
  return true;
}
// ReadCapabilityBit looks rows up by member value.
static_assert(RowsFollowTheMembers());

// Checks no range: byte must be below CapabilityPage::kBytes and bit at most 7.
bool Bit(const CapabilityPage& page, std::uint8_t byte, std::uint8_t bit) {
  return ((page.bytes[byte] >> bit) & 1u) != 0;
}

}  // namespace

bool ReadCapabilityBit(const CapabilityPage& page, std::int32_t member) {
  // Tested while still signed, since -1 cast to an index would become a huge one.
  if (member < 0 || member >= static_cast<std::int32_t>(kCapabilityBits.size())) {
    return false;
  }
  // Member 9, WriteDVDR, gives byte 3 bit 4, so 0x10 in that byte answers true.
  const CapabilityBit& row = kCapabilityBits[static_cast<std::size_t>(member)];
  return Bit(page, row.byte, row.bit);
}

bool IsUnderrunFreePage(const CapabilityPage& page) { return Bit(page, 4, 7); }

eCDMech MechanismOfPage(const CapabilityPage& page) {
  // Indexed by the loading mechanism type code.
  static constexpr eCDMech kByCode[8] = {mCaddy, mTray, mPopup, mUnknown, mTopChanger, mMagazine, mUnknown, mUnknown};
  // A byte of 0x28 shifts to 1, mTray. A page still zeroed yields code 0, mCaddy rather than
  // mUnknown.
  return kByCode[(page.bytes[6] >> 5) & 0x07];
}

}  // namespace pelorin
