#include "cli/enum_names.h"

#include <array>

#include "ripper/extract_status_name.h"

namespace pelorin::cli {
namespace {

constexpr std::array<CapabilityName, 36> kCapabilities{{
    {ReadsCDR, "ReadsCDR"},
    {ReadsCDRW, "ReadsCDRW"},
    {ReadsFPMethod2, "ReadsFPMethod2"},
    {ReadsDVDROM, "ReadsDVDROM"},
    {ReadsDVDR, "ReadsDVDR"},
    {ReadsDVDRam, "ReadsDVDRam"},
    {WritesCDR, "WritesCDR"},
    {WritesCDRW, "WritesCDRW"},
    {WritesTest, "WritesTest"},
    {WriteDVDR, "WriteDVDR"},
    {WriteDVDRam, "WriteDVDRam"},
    {PlaysAudio, "PlaysAudio"},
    {DeliversComposite, "DeliversComposite"},
    {SupportsDigitalPort1, "SupportsDigitalPort1"},
    {SupportsDigitalPort2, "SupportsDigitalPort2"},
    {ReadsMode2Form1, "ReadsMode2Form1"},
    {ReadsMode2Form2, "ReadsMode2Form2"},
    {ReadsMultiSession, "ReadsMultiSession"},
    {UsesCDDACmd, "UsesCDDACmd"},
    {AccurateCDDA, "AccurateCDDA"},
    {ReadsRW, "ReadsRW"},
    {ReadsRWSubDeint, "ReadsRWSubDeint"},
    {SupportsC2Pointers, "SupportsC2Pointers"},
    {ReadsISRC, "ReadsISRC"},
    {ReadsUPC, "ReadsUPC"},
    {ReadsBarCode, "ReadsBarCode"},
    {LockSupported, "LockSupported"},
    {LockState, "LockState"},
    {PreventAllowJumper, "PreventAllowJumper"},
    {EjectSupported, "EjectSupported"},
    {SupportsSeprateVolume, "SupportsSeprateVolume"},
    {SupportsMuteSeperate, "SupportsMuteSeperate"},
    {SupportsDiscPresent, "SupportsDiscPresent"},
    {SWSlotSelect, "SWSlotSelect"},
    {SupportsSideChange, "SupportsSideChange"},
    {ReadsPWLeadIn, "ReadsPWLeadIn"},
}};

}  // namespace

std::string_view ExtractStatusName(std::int32_t status) { return ripper::ExtractStatusName(status); }

std::string_view DriveStatusName(eCDStatus status) {
  switch (status) {
    case statusAudioPlaying: return "playing";
    case statusAudioPaused: return "paused";
    case statusNoMedia: return "no_media";
    case statusNoStatus: return "no_status";
    case statusMediaLoaded: return "media_loaded";
  }
  return "unknown";
}

std::string_view MechanismName(eCDMech mechanism) {
  switch (mechanism) {
    case mCaddy: return "caddy";
    case mTray: return "tray";
    case mPopup: return "popup";
    case mUnknown: return "unknown";
    case mTopChanger: return "changer";
    case mMagazine: return "magazine";
  }
  return "unknown";
}

std::span<const CapabilityName> CapabilityNames() { return kCapabilities; }

}  // namespace pelorin::cli
