// Win32 body of the message-window seam: a hidden child window of our own class under a parking
// window of the creating thread, so that posted and sent messages travel through that thread's
// queue and a container can take the window into one of its own. Where the system can show no
// windows at all (Wine without a graphics driver) only a message-only window can be made; it
// carries the messages just as well.
#include <windows.h>

#include <atomic>

#include "platform/message_window.h"
#include "platform/sync.h"

namespace pelorin::platform {

struct MessageWindow::Impl {
  Handler handler;
  DiscardHandler discard;
  // Cleared when the window goes, which a container may bring about by destroying its own.
  std::atomic<HWND> window{nullptr};
};

namespace {

constexpr char kClassName[] = "PelorinMessageWindow";

// Messages still queued for the window would be lost with it; their owners get them back.
void DiscardQueued(HWND window, MessageWindow::Impl& impl) {
  MSG message;
  while (PeekMessageA(&message, window, WM_USER, 0xFFFF, PM_REMOVE)) {
    if (impl.discard) impl.discard(message.message, message.wParam, message.lParam);
  }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* impl = reinterpret_cast<MessageWindow::Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (impl != nullptr && message == WM_NCDESTROY) {
    impl->window = nullptr;
    DiscardQueued(window, *impl);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  }
  if (impl != nullptr && message >= WM_USER && impl->handler) return impl->handler(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The module that holds this code: in a DLL its own, not the host program's, so that the class
// goes when the DLL goes and a later load of the DLL registers it afresh.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&WindowProcedure), &module);
  return module;
}

class WindowClass {
 public:
  WindowClass() : module_(ThisModule()) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = module_;
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
  }
  // Runs when the program ends or the DLL is unloaded; a class left behind would point into
  // code that is gone.
  ~WindowClass() { UnregisterClassA(kClassName, module_); }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  HINSTANCE Module() const { return module_; }

 private:
  HINSTANCE module_;
};

const WindowClass& TheWindowClass() {
  static const WindowClass windowClass;
  return windowClass;
}

// The hidden top-level window under which a thread's windows wait while no container holds
// them. It is of a system class, so nothing of ours runs for it; it is found again by its mark
// among the thread's windows, even by a later load of this code, and goes when its last child
// goes (or with its thread).
constexpr char kParkingMark[] = "PelorinParkingWindow";

BOOL CALLBACK FindMarked(HWND window, LPARAM found) {
  if (GetPropA(window, kParkingMark) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND FindParkingWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMarked, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND ParkingWindow() {
  if (const HWND existing = FindParkingWindow()) return existing;
  const HWND parking =
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, TheWindowClass().Module(), nullptr);
  if (parking != nullptr) SetPropA(parking, kParkingMark, reinterpret_cast<HANDLE>(1));
  return parking;
}

void ReleaseParkingWindowIfEmpty() {
  const HWND parking = FindParkingWindow();
  if (parking != nullptr && GetWindow(parking, GW_CHILD) == nullptr) {
    RemovePropA(parking, kParkingMark);
    DestroyWindow(parking);
  }
}

}  // namespace

MessageWindow::MessageWindow(Handler handler, DiscardHandler discard, WindowSize size)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->discard = std::move(discard);
  const HINSTANCE module = TheWindowClass().Module();
  if (const HWND parent = ParkingWindow()) {
    impl_->window = CreateWindowExA(0, kClassName, "", WS_CHILD, 0, 0, size.width, size.height, parent, nullptr, module,
                                    impl_.get());
  }
  if (impl_->window == nullptr) {
    ReleaseParkingWindowIfEmpty();
    impl_->window = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, impl_.get());
  }
}

MessageWindow::~MessageWindow() {
  if (const HWND window = impl_->window) DestroyWindow(window);
  ReleaseParkingWindowIfEmpty();
}

bool MessageWindow::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  const HWND window = impl_->window;
  return window != nullptr && PostMessageA(window, message, wParam, lParam) != FALSE;
}

std::intptr_t MessageWindow::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  const HWND window = impl_->window;
  return window == nullptr ? 0 : SendMessageA(window, message, wParam, lParam);
}

std::uintptr_t MessageWindow::NativeHandle() const { return reinterpret_cast<std::uintptr_t>(impl_->window.load()); }

int PumpMessages(std::uint32_t timeoutMs) {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    const DWORD wait = MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs == kWaitForever ? INFINITE : timeoutMs,
                                                 QS_ALLINPUT);
    if (wait != WAIT_OBJECT_0) return 0;
  }
  int dispatched = 0;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
    ++dispatched;
  }
  return dispatched;
}

}  // namespace pelorin::platform
