// Our identifiers (control/pelorin_ids.h) as the system's GUIDs.
#pragma once

#include <windows.h>

#include <cstring>

#include "automation/guid.h"

namespace pelorin::com {

// The first three fields are copied as integers, with no change of byte order; the last eight
// bytes go over as they stand.
inline GUID ToGuid(const automation::Guid& id) {
  GUID guid;
  guid.Data1 = id.data1;
  guid.Data2 = id.data2;
  guid.Data3 = id.data3;
  std::memcpy(guid.Data4, id.data4.data(), sizeof guid.Data4);
  return guid;
}

// The inverse of ToGuid, so a round trip gives the same identifier.
inline automation::Guid FromGuid(const GUID& guid) {
  automation::Guid id;
  id.data1 = guid.Data1;
  id.data2 = guid.Data2;
  id.data3 = guid.Data3;
  std::memcpy(id.data4.data(), guid.Data4, sizeof guid.Data4);
  return id;
}

}  // namespace pelorin::com
