// Class, interface and type-library identifiers.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace pelorin::automation {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  bool IsNull() const { return *this == Guid{}; }
  friend auto operator<=>(const Guid&, const Guid&) = default;
};

// The registry's form: "{6B29FC40-CA47-1067-B31D-00DD010662DA}", upper-case hexadecimal.
std::string ToString(const Guid& guid);

}  // namespace pelorin::automation
