// The few registry operations that registration needs, on keys under HKEY_CLASSES_ROOT.
#pragma once

#include <windows.h>

#include <string>

namespace pelorin::com {

class RegistryKey {
 public:
  // Opens or creates the key; Valid() says whether that worked.
  static RegistryKey Create(HKEY parent, const std::string& path);
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&&) = delete;
  ~RegistryKey();

  bool Valid() const { return key_ != nullptr; }
  // An empty name sets the key's default value.
  bool SetString(const std::string& name, const std::string& value) const;
  // The subkey, created when missing.
  RegistryKey Sub(const std::string& path) const { return Create(key_, path); }
  // Creates the subkey with its default value in one step; false when either fails.
  bool SetSubDefault(const std::string& path, const std::string& value) const;

 private:
  explicit RegistryKey(HKEY key) : key_(key) {}
  HKEY key_;
};

// Removes the key with everything below it; false when it does not exist or cannot be removed.
bool DeleteKeyTree(HKEY parent, const std::string& path);

}  // namespace pelorin::com
