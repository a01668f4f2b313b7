// A window that receives messages on the thread that created it.
// Bodies: posix/message_window_posix.cpp (a per-thread queue), win32/message_window_win32.cpp (an HWND).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pelorin::platform {

// A window's size in screen pixels. A control's window has its control's size, so that a container
// that takes the window into its own shows it at the right size.
struct WindowSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Message numbers are the window's own, 1024 (WM_USER) and above; lower numbers belong to the system.
class MessageWindow {
 public:
  using Handler = std::function<std::intptr_t(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;
  // Gets messages that were posted but never delivered because the window went away first,
  // so that whatever their lParam owns can be freed.
  using DiscardHandler = std::function<void(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;

  // The window belongs to the calling thread: its handler runs only there. On Windows it is a
  // hidden child window of the given size under a parking window that the thread keeps while it
  // has such windows; a container may take it into a window of its own.
  explicit MessageWindow(Handler handler, DiscardHandler discard = {}, WindowSize size = {});
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // Queues the message for the owner's pump; false when the window cannot take it.
  bool Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  // Runs the handler on the owning thread and returns its result: at once when called
  // there, otherwise after the owner's pump has handled it.
  std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

  // The system's window handle where there is one (an HWND on Windows), else 0.
  std::uintptr_t NativeHandle() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Dispatches the calling thread's pending window messages, waiting up to timeoutMs
// (kWaitForever allowed) for the first one. Returns how many were dispatched.
int PumpMessages(std::uint32_t timeoutMs);

}  // namespace pelorin::platform
