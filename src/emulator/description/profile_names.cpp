#include "emulator/description/profile_names.h"

#include <algorithm>
#include <iterator>

namespace pelorin::emulator {
namespace {

template <typename Value>
struct Named {
  std::string_view name;
  Value value;
};

constexpr Named<CapabilityBit> kCapabilities[] = {
    {"read_cdr", {2, 0}},          {"read_cdrw", {2, 1}},         {"read_method2", {2, 2}},
    {"read_dvdrom", {2, 3}},       {"read_dvdr", {2, 4}},         {"read_dvdram", {2, 5}},
    {"write_cdr", {3, 0}},         {"write_cdrw", {3, 1}},        {"test_write", {3, 2}},
    {"write_dvdr", {3, 4}},        {"write_dvdram", {3, 5}},      {"audio_play", {4, 0}},
    {"composite", {4, 1}},         {"digital_port_1", {4, 2}},    {"digital_port_2", {4, 3}},
    {"mode2_form1", {4, 4}},       {"mode2_form2", {4, 5}},       {"multi_session", {4, 6}},
    {"underrun_free", {4, 7}},     {"cdda_commands", {5, 0}},     {"accurate_cdda", {5, 1}},
    {"rw_subchannel", {5, 2}},     {"rw_deinterleaved", {5, 3}},  {"c2_pointers", {5, 4}},
    {"isrc", {5, 5}},              {"upc", {5, 6}},               {"bar_code", {5, 7}},
    {"lock", {6, 0}},              {"prevent_jumper", {6, 2}},    {"eject", {6, 3}},
    {"separate_volume", {7, 0}},   {"separate_mute", {7, 1}},     {"disc_present", {7, 2}},
    {"slot_select", {7, 3}},       {"side_change", {7, 4}},       {"pw_in_lead_in", {7, 5}},
};

constexpr Named<ReadCommand> kReadCommands[] = {
    {"read_cd_user_data", ReadCommand::ReadCdUserData}, {"read_cd_headers", ReadCommand::ReadCdHeaders},
    {"read_cd_all_fields", ReadCommand::ReadCdAllFields}, {"read_cd_cdda_type", ReadCommand::ReadCdCddaType},
    {"read_10", ReadCommand::Read10},                     {"vendor_d8", ReadCommand::VendorD8},
    {"vendor_d4_10", ReadCommand::VendorD4Ten},           {"vendor_d4_12", ReadCommand::VendorD4Twelve},
    {"vendor_d5", ReadCommand::VendorD5},
};

constexpr Named<Mechanism> kMechanisms[] = {
    {"caddy", Mechanism::Caddy},        {"tray", Mechanism::Tray},          {"popup", Mechanism::Popup},
    {"changer", Mechanism::TopChanger}, {"magazine", Mechanism::Magazine},
};

constexpr Named<Spindle> kSpindles[] = {{"clv", Spindle::ConstantLinear}, {"cav", Spindle::ConstantAngular}};

constexpr Named<C2Quality> kC2Qualities[] = {
    {"accurate", C2Quality::Accurate}, {"none", C2Quality::None}, {"wrong", C2Quality::Wrong}};

template <typename Value, std::size_t N>
std::optional<Value> Find(const Named<Value> (&table)[N], std::string_view name) {
  const auto found = std::find_if(std::begin(table), std::end(table), [&](const auto& n) { return n.name == name; });
  if (found == std::end(table)) return std::nullopt;
  return found->value;
}

}  // namespace

std::optional<CapabilityBit> CapabilityNamed(std::string_view name) { return Find(kCapabilities, name); }
std::optional<ReadCommand> ReadCommandNamed(std::string_view name) { return Find(kReadCommands, name); }
std::optional<Mechanism> MechanismNamed(std::string_view name) { return Find(kMechanisms, name); }
std::optional<C2Quality> C2QualityNamed(std::string_view name) { return Find(kC2Qualities, name); }
std::optional<Spindle> SpindleNamed(std::string_view name) { return Find(kSpindles, name); }

}  // namespace pelorin::emulator
