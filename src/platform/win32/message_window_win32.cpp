// Win32 body of the message-window seam: a hidden window of our own class, so that posted and
// sent messages travel through the system's queue of the creating thread.
#include <windows.h>

#include "platform/message_window.h"
#include "platform/sync.h"

namespace pelorin::platform {

struct MessageWindow::Impl {
  Handler handler;
  DiscardHandler discard;
  HWND window = nullptr;
};

namespace {

constexpr char kClassName[] = "PelorinMessageWindow";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* impl = reinterpret_cast<MessageWindow::Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (impl != nullptr && message >= WM_USER && impl->handler) return impl->handler(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterWindowClassOnce() {
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

}  // namespace

MessageWindow::MessageWindow(Handler handler, DiscardHandler discard) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->discard = std::move(discard);
  RegisterWindowClassOnce();
  impl_->window = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), impl_.get());
}

MessageWindow::~MessageWindow() {
  if (impl_->window == nullptr) return;
  MSG message;
  while (PeekMessageA(&message, impl_->window, 0, 0, PM_REMOVE)) {
    if (impl_->discard && message.message >= WM_USER) impl_->discard(message.message, message.wParam, message.lParam);
  }
  SetWindowLongPtrA(impl_->window, GWLP_USERDATA, 0);
  DestroyWindow(impl_->window);
}

bool MessageWindow::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return impl_->window != nullptr && PostMessageA(impl_->window, message, wParam, lParam) != FALSE;
}

std::intptr_t MessageWindow::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return impl_->window == nullptr ? 0 : SendMessageA(impl_->window, message, wParam, lParam);
}

std::uintptr_t MessageWindow::NativeHandle() const { return reinterpret_cast<std::uintptr_t>(impl_->window); }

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
