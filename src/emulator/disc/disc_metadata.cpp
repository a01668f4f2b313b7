#include "emulator/disc/disc_metadata.h"

#include <algorithm>

namespace pelorin::emulator {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapitalOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool IsCatalogNumber(std::string_view text) {
  return text.size() == 13 && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsIsrc(std::string_view text) {
  return text.size() == 12 && std::all_of(text.begin(), text.begin() + 5, IsCapitalOrDigit) &&
         std::all_of(text.begin() + 5, text.end(), IsDigit);
}

}  // namespace pelorin::emulator
