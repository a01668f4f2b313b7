// The process's drive table: parsing PELORIN_DRIVES and keeping the virtual drives it names.
#include "platform/drive_table.h"

#include <filesystem>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/drive_table_system.h"

namespace pelorin::platform {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

struct TableState {
  std::mutex mutex;
  bool loaded = false;
  std::vector<DriveMapping> mappings;
  std::map<char, std::shared_ptr<ScsiDevice>> devices;
  std::string error;
  VirtualDeviceFactory factory;

  void EnsureLoaded() {
    if (loaded) return;
    loaded = true;
    const char* value = std::getenv("PELORIN_DRIVES");
    if (value == nullptr) {
      mappings = SystemDriveMappings();
    } else if (!ParseDriveTable(value, mappings, error)) {
      mappings.clear();
    }
  }

  const DriveMapping* Find(char letter) const {
    for (const auto& m : mappings) {
      if (m.letter == letter) return &m;
    }
    return nullptr;
  }
};

TableState& State() {
  static TableState state;
  return state;
}

char NormalLetter(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

}  // namespace

bool ParseDriveTable(std::string_view text, std::vector<DriveMapping>& mappings, std::string& error) {
  std::vector<DriveMapping> parsed;
  while (!Trim(text).empty()) {
    const auto comma = text.find(',');
    const std::string_view entry = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const auto fail = [&](const char* reason) {
      error = "PELORIN_DRIVES: bad entry \"" + std::string(entry) + "\": " + reason;
      return false;
    };
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) return fail("expected LETTER=DEVICE");
    const std::string_view letter = Trim(entry.substr(0, equals));
    const std::string_view target = Trim(entry.substr(equals + 1));
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
      return fail("the drive letter must be one letter A to Z");
    }
    if (target.empty()) return fail("no device after '='");
    if (target == kVirtualPrefix) return fail("nothing after \"virtual:\"");
    const char upper = NormalLetter(letter[0]);
    for (const auto& m : parsed) {
      if (m.letter == upper) return fail("the letter is mapped twice");
    }
    parsed.push_back({upper, std::string(target)});
  }
  mappings = std::move(parsed);
  return true;
}

void DriveTable::Set(std::vector<DriveMapping> mappings) {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.loaded = true;
  state.mappings = std::move(mappings);
  state.devices.clear();
  state.error.clear();
}

void DriveTable::Reset() {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.loaded = false;
  state.mappings.clear();
  state.devices.clear();
  state.error.clear();
}

std::vector<DriveMapping> DriveTable::Mappings() {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.EnsureLoaded();
  return state.mappings;
}

std::optional<DriveMapping> DriveTable::Lookup(char letter) {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.EnsureLoaded();
  const DriveMapping* found = state.Find(NormalLetter(letter));
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::optional<char> DriveTable::LetterForDevice(const std::string& path, std::string& error) {
  // A node that only exists for this process (a virtual drive's, put in place by a preloaded
  // library) has no path to resolve; one that the system can still stat is taken as named.
  std::error_code failed;
  std::filesystem::path node = std::filesystem::canonical(path, failed);
  if (failed) {
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
      error = path + ": " + failed.message();
      return std::nullopt;
    }
    node = std::filesystem::path(path).lexically_normal();
  }
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.EnsureLoaded();
  for (const DriveMapping& mapping : state.mappings) {
    std::error_code ignored;
    if (mapping.IsVirtual()) continue;
    std::filesystem::path target = std::filesystem::canonical(mapping.target, ignored);
    if (ignored) target = std::filesystem::path(mapping.target).lexically_normal();
    if (target == node) return mapping.letter;
  }
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (state.Find(letter) != nullptr) continue;
    state.mappings.push_back({letter, node.string()});
    return letter;
  }
  error = path + ": every drive letter is taken";
  return std::nullopt;
}

std::string DriveTable::LastError() {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.EnsureLoaded();
  return state.error;
}

void DriveTable::SetVirtualDeviceFactory(VirtualDeviceFactory factory) {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.factory = std::move(factory);
}

void DriveTable::AttachVirtualDevice(char letter, std::shared_ptr<ScsiDevice> device) {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.EnsureLoaded();
  const char upper = NormalLetter(letter);
  std::erase_if(state.mappings, [upper](const DriveMapping& m) { return m.letter == upper; });
  state.mappings.push_back({upper, std::string(kVirtualPrefix) + "attached"});
  state.devices[upper] = std::move(device);
}

std::shared_ptr<ScsiDevice> DriveTable::VirtualDevice(char letter) {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.EnsureLoaded();
  const char upper = NormalLetter(letter);
  if (auto it = state.devices.find(upper); it != state.devices.end()) return it->second;
  const DriveMapping* mapping = state.Find(upper);
  if (mapping == nullptr || !mapping->IsVirtual()) return nullptr;
  if (!state.factory) {
    state.error = std::string("drive ") + upper + ": virtual drives are not available in this program";
    return nullptr;
  }
  std::string why;
  auto device = state.factory(mapping->VirtualSpec(), why);
  if (device == nullptr) {
    state.error = std::string("drive ") + upper + ": " + why;
    return nullptr;
  }
  state.devices[upper] = device;
  return device;
}

}  // namespace pelorin::platform
