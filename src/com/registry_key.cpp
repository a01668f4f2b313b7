#include "com/registry_key.h"

#include <utility>

namespace pelorin::com {

RegistryKey RegistryKey::Create(HKEY parent, const std::string& path) {
  if (parent == nullptr) return RegistryKey(nullptr);
  HKEY key = nullptr;
  const LONG status = RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                      &key, nullptr);
  return RegistryKey(status == ERROR_SUCCESS ? key : nullptr);
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey::~RegistryKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

bool RegistryKey::SetString(const std::string& name, const std::string& value) const {
  return key_ != nullptr &&
         RegSetValueExA(key_, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1)) ==
             ERROR_SUCCESS;
}

bool RegistryKey::SetSubDefault(const std::string& path, const std::string& value) const {
  return Sub(path).SetString({}, value);
}

// Written out rather than taken from the system: the recursive delete arrived only with later
// versions of Windows than those the control runs on.
bool DeleteKeyTree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  bool removed = true;
  char name[256];
  // Deleting the first subkey each time, as the indexes move with every deletion.
  while (true) {
    DWORD length = sizeof name;
    const LONG status = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS || !DeleteKeyTree(key, name)) {
      removed = status == ERROR_NO_MORE_ITEMS;
      break;
    }
  }
  RegCloseKey(key);
  return removed && RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace pelorin::com
