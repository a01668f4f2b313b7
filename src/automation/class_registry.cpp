/*
 * Keeps type libraries by identifier and version, classes by identifier, and a separate list that
 * maps ProgIDs to class identifiers. A ProgID lookup goes through that list and then into the
 * class map, so adding and removing a class must change both together. The pointers that lookups
 * return point into the maps and end with the removal of their entry.
 */
#include "automation/class_registry.h"

#include <algorithm>
#include <cctype>

#include "automation/case_insensitive.h"

namespace pelorin::automation {
namespace {

constexpr std::size_t kMaxProgIdLength = 39;

bool IsValidProgId(std::string_view progId) {
  if (progId.empty() || progId.size() > kMaxProgIdLength) return false;
  if (std::isdigit(static_cast<unsigned char>(progId.front())) != 0) return false;
  return std::ranges::all_of(progId, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.'; });
}

}  // namespace

bool ClassRegistry::AddTypeLib(TypeLibRegistration typeLib) {
  if (typeLib.id.IsNull()) return false;
  const auto key = std::make_pair(typeLib.id, typeLib.version);
  typeLibs_.insert_or_assign(key, std::move(typeLib));
  return true;
}

bool ClassRegistry::RemoveTypeLib(const Guid& id, TypeLibVersion version) {
  return typeLibs_.erase({id, version}) == 1;
}

const TypeLibRegistration* ClassRegistry::FindTypeLib(const Guid& id, TypeLibVersion version) const {
  const auto found = typeLibs_.find({id, version});
  return found == typeLibs_.end() ? nullptr : &found->second;
}

bool ClassRegistry::AddClass(ClassRegistration registration) {
  if (registration.clsid.IsNull() || registration.typeName.empty() || !registration.server ||
      !IsValidProgId(registration.progId)) {
    return false;
  }
  // Drops this class's earlier ProgID and any other class's claim to the new one, so a name leads
  // to one class. A class that loses its name this way stays in classes_ and is still found by
  // FindClass.
  std::erase_if(progIds_, [&](const auto& entry) {
    return entry.second == registration.clsid || EqualsIgnoringCase(entry.first, registration.progId);
  });
  progIds_.emplace_back(registration.progId, registration.clsid);
  // Copied before the move below, so that the key does not depend on a moved-from registration.
  const Guid clsid = registration.clsid;
  classes_.insert_or_assign(clsid, std::move(registration));
  return true;
}

bool ClassRegistry::RemoveClass(const Guid& clsid) {
  if (classes_.erase(clsid) == 0) return false;
  std::erase_if(progIds_, [&](const auto& entry) { return entry.second == clsid; });
  return true;
}

const ClassRegistration* ClassRegistry::FindClass(const Guid& clsid) const {
  const auto found = classes_.find(clsid);
  return found == classes_.end() ? nullptr : &found->second;
}

const ClassRegistration* ClassRegistry::FindProgId(std::string_view progId) const {
  const auto found = std::ranges::find_if(progIds_, [progId](const auto& entry) { return EqualsIgnoringCase(entry.first, progId); });
  return found == progIds_.end() ? nullptr : FindClass(found->second);
}

}  // namespace pelorin::automation
