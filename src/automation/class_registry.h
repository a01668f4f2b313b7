// The registration database of the native build: the classes and type libraries that modules
// register, and the ProgIDs by which hosts find them. On Windows the same entries go to the
// system registry.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/class_factory.h"
#include "automation/guid.h"

namespace pelorin::automation {

enum class ThreadingModel { Apartment, Free, Both };

struct TypeLibVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  friend auto operator<=>(const TypeLibVersion&, const TypeLibVersion&) = default;
};

struct TypeLibRegistration {
  Guid id;
  TypeLibVersion version;
  std::uint32_t locale = 0;
  std::string helpString;
  std::string helpFile;
};

struct ClassRegistration {
  Guid clsid;
  std::string progId;
  std::string typeName;
  Guid typeLib;
  TypeLibVersion typeLibVersion;
  ThreadingModel threading = ThreadingModel::Apartment;
  std::uint32_t miscStatus = 0;  // the OLEMISC_ flags
  bool insertable = false;
  ClassObjectSource server;
};

class ClassRegistry {
 public:
  // Refused: a null identifier. Registering again replaces the entry.
  bool AddTypeLib(TypeLibRegistration typeLib);
  // False when that identifier and version are not registered.
  bool RemoveTypeLib(const Guid& id, TypeLibVersion version);
  const TypeLibRegistration* FindTypeLib(const Guid& id, TypeLibVersion version) const;

  // Refused: a null class identifier, an empty type name, no server, or a ProgID that is not
  // one: at most 39 characters, letters, digits and periods only, not beginning with a digit.
  // Registering again replaces the entry; a ProgID registered by another class now names this one.
  bool AddClass(ClassRegistration registration);
  // False when the class is not registered. Its ProgID goes with it.
  bool RemoveClass(const Guid& clsid);
  const ClassRegistration* FindClass(const Guid& clsid) const;
  // ProgIDs compare without case, as registry keys do.
  const ClassRegistration* FindProgId(std::string_view progId) const;

 private:
  std::map<std::pair<Guid, TypeLibVersion>, TypeLibRegistration> typeLibs_;
  std::map<Guid, ClassRegistration> classes_;
  std::vector<std::pair<std::string, Guid>> progIds_;
};

}  // namespace pelorin::automation
