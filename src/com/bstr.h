// Automation strings at the boundary: inside, narrow strings in the system's ANSI code page;
// outside, BSTRs.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace pelorin::com {

std::string NarrowFromWide(const wchar_t* text, std::size_t length);
std::string NarrowFromBstr(BSTR text);
std::wstring WideFromNarrow(std::string_view text);
// Null when the string cannot be allocated.
BSTR BstrFromNarrow(std::string_view text);

// One owned BSTR, freed when the owner goes.
class Bstr {
 public:
  explicit Bstr(std::string_view text) : text_(BstrFromNarrow(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR Get() const { return text_; }

 private:
  BSTR text_;
};

}  // namespace pelorin::com
