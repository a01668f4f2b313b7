// Run by the suite's script once, in the prefix it made, before any test: a test that needs a
// window (the About box, in-place activation) can only fail for want of one when the prefix's
// desktop came up without a graphics driver, and that is a fault of the prefix, not the product.
// Exits 0 when a window could be made; otherwise says why in one line and exits 1.
#include <windows.h>

#include <cstdio>

int main() {
  HWND window = CreateWindowExA(0, "STATIC", "pelorin window probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) {
    std::printf("the Wine prefix cannot make a window (error %lu): its desktop started without the null graphics "
                "driver\n",
                GetLastError());
    return 1;
  }
  DestroyWindow(window);
  return 0;
}
