#include "cli/enum_names.h"

#include <array>

#include "ripper/record/extract_status_name.h"

namespace pelorin::cli {
namespace {

constexpr std::array<CapabilityName, 36> kCapabilities{{
    {ReadsCDR, "ReadsCDR", "reads CD-R"},
    {ReadsCDRW, "ReadsCDRW", "reads CD-RW"},
    {ReadsFPMethod2, "ReadsFPMethod2", "reads fixed-packet discs"},
    {ReadsDVDROM, "ReadsDVDROM", "reads DVD-ROM"},
    {ReadsDVDR, "ReadsDVDR", "reads DVD-R"},
    {ReadsDVDRam, "ReadsDVDRam", "reads DVD-RAM"},
    {WritesCDR, "WritesCDR", "writes CD-R"},
    {WritesCDRW, "WritesCDRW", "writes CD-RW"},
    {WritesTest, "WritesTest", "can test a write"},
    {WriteDVDR, "WriteDVDR", "writes DVD-R"},
    {WriteDVDRam, "WriteDVDRam", "writes DVD-RAM"},
    {PlaysAudio, "PlaysAudio", "plays audio"},
    {DeliversComposite, "DeliversComposite", "has a composite video output"},
    {SupportsDigitalPort1, "SupportsDigitalPort1", "has digital output 1"},
    {SupportsDigitalPort2, "SupportsDigitalPort2", "has digital output 2"},
    {ReadsMode2Form1, "ReadsMode2Form1", "reads Mode 2 Form 1"},
    {ReadsMode2Form2, "ReadsMode2Form2", "reads Mode 2 Form 2"},
    {ReadsMultiSession, "ReadsMultiSession", "reads multi-session discs"},
    {UsesCDDACmd, "UsesCDDACmd", "reads audio digitally"},
    {AccurateCDDA, "AccurateCDDA", "streams audio accurately"},
    {ReadsRW, "ReadsRW", "reads the R-W sub-channel"},
    {ReadsRWSubDeint, "ReadsRWSubDeint", "deinterleaves the R-W sub-channel"},
    {SupportsC2Pointers, "SupportsC2Pointers", "reports C2 error pointers"},
    {ReadsISRC, "ReadsISRC", "reads ISRCs"},
    {ReadsUPC, "ReadsUPC", "reads the catalogue number"},
    {ReadsBarCode, "ReadsBarCode", "reads the disc's bar code"},
    {LockSupported, "LockSupported", "can lock the disc in"},
    {LockState, "LockState", "has the disc locked in now"},
    {PreventAllowJumper, "PreventAllowJumper", "has a lock jumper set"},
    {EjectSupported, "EjectSupported", "ejects when told"},
    {SupportsSeprateVolume, "SupportsSeprateVolume", "sets each channel's volume"},
    {SupportsMuteSeperate, "SupportsMuteSeperate", "mutes each channel"},
    {SupportsDiscPresent, "SupportsDiscPresent", "reports the discs in its slots"},
    {SWSlotSelect, "SWSlotSelect", "selects a slot when told"},
    {SupportsSideChange, "SupportsSideChange", "turns a disc over"},
    {ReadsPWLeadIn, "ReadsPWLeadIn", "reads CD-Text from the lead-in"},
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

std::string_view MechanismWords(eCDMech mechanism) {
  switch (mechanism) {
    case mCaddy: return "loads by caddy";
    case mTray: return "loads by tray";
    case mPopup: return "loads by pop-up tray";
    case mUnknown: return "loads in an unknown way";
    case mTopChanger: return "a disc changer";
    case mMagazine: return "a disc magazine";
  }
  return "loads in an unknown way";
}

std::string_view CapabilityWords(std::string_view name) {
  for (const CapabilityName& capability : kCapabilities) {
    if (capability.name == name) return capability.words;
  }
  return name;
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
