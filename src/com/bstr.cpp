#include "com/bstr.h"

#include <climits>

namespace pelorin::com {

std::string NarrowFromWide(const wchar_t* text, std::size_t length) {
  if (text == nullptr || length == 0 || length > INT_MAX) return {};
  const int wideLength = static_cast<int>(length);
  const int size = WideCharToMultiByte(CP_ACP, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, wideLength, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::string NarrowFromBstr(BSTR text) { return NarrowFromWide(text, SysStringLen(text)); }

std::wstring WideFromNarrow(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int narrowLength = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), narrowLength, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), narrowLength, wide.data(), size);
  return wide;
}

BSTR BstrFromNarrow(std::string_view text) {
  const std::wstring wide = WideFromNarrow(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace pelorin::com
