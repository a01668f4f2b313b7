// The About box opened by AboutBox, seen from the host's window that it is modal to: the dialog
// tells its owner when it waits for input, and the test reads it and closes it then, so nothing
// depends on time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "com/resource_ids.h"
#include "container_fixture.h"
#include "control/about_dialog.h"

namespace pelorin::testing {
namespace {

// What is read from the dialog while it is open. It is copied out because the dialog's windows no
// longer exist by the time the test compares the values.
struct Seen {
  std::string caption;
  std::string text;
  std::string button;
  bool ownerDisabled = false;
  SIZE client{};
  SIZE expectedClient{};
  SIZE picture{};
};

// Returns at most 511 characters, since the buffer keeps one for the terminator; a window without
// text gives an empty string.
std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A callback for EnumChildWindows: TRUE goes on to the next child and FALSE stops, so the first
// child that has a bitmap decides the size. If none has, the caller's SIZE keeps its zeros.
BOOL CALLBACK FindPicture(HWND child, LPARAM size) {
  const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return TRUE;
  *reinterpret_cast<SIZE*>(size) = {info.bmWidth, info.bmHeight};
  return FALSE;
}

// The test's host window: the first time a modal dialog owned by it waits for input, the test
// looks at the dialog and closes it the way the case says.
class HostWindow {
 public:
  // The object's address is stored before the procedure is swapped, because Procedure reads it for
  // every message from then on.
  explicit HostWindow(HWND window) : window_(window) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWindow::Procedure)));
  }
  // The window outlives this object and is used again by the next case, so it gets its former
  // procedure back.
  ~HostWindow() { SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Must be set before a dialog opens, since calling an empty std::function throws.
  std::function<void(HWND dialog)> close;
  Seen seen;
  int dialogsSeen = 0;

 private:
  // Windows sends WM_ENTERIDLE to a dialog's owner when the dialog's message queue is empty, with
  // the dialog's handle in lParam. Everything else goes on to the former procedure.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && self->dialogsSeen == 0) {
      // Marked before looking and closing, because both send messages and the dialog may go idle
      // again meanwhile; a later idle message is then not handled twice.
      self->dialogsSeen = 1;
      self->Look(reinterpret_cast<HWND>(lParam));
      self->close(reinterpret_cast<HWND>(lParam));
      return 0;
    }
    return CallWindowProcA(self->previous_, window, message, wParam, lParam);
  }

  void Look(HWND dialog) {
    seen.caption = TextOf(dialog);
    seen.text = TextOf(GetDlgItem(dialog, PELORIN_IDC_ABOUT_TEXT));
    seen.button = TextOf(GetDlgItem(dialog, IDOK));
    seen.ownerDisabled = !IsWindowEnabled(window_);
    RECT client{};
    GetClientRect(dialog, &client);
    seen.client = {client.right, client.bottom};
    // The size is in dialog units, which MapDialogRect turns into pixels by the dialog's own font,
    // so the expected size follows the font in use.
    RECT units{0, 0, 269, 119};
    MapDialogRect(dialog, &units);
    seen.expectedClient = {units.right, units.bottom};
    EnumChildWindows(dialog, FindPicture, reinterpret_cast<LPARAM>(&seen.picture));
  }

  HWND window_;
  WNDPROC previous_ = nullptr;
};

class AboutBox : public ContainerFixture {};

TEST_F(AboutBox, OpensModallyToTheHostsWindowAndClosesEachWay) {
  struct Case {
    const char* how;
    std::function<void(HWND)> close;
  };
  // The OK click can be sent directly, but Escape must be posted to the queue: the dialog's
  // message loop turns the key into a cancel only when it retrieves the message itself.
  const Case cases[] = {
      {"OK", [](HWND dialog) { SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); }},
      {"Escape", [](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"the system menu's Close", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  const HWND window = ContainerWindow();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    HostWindow host(window);
    host.close = c.close;
    // The box is expected to be owned by the active window, so the host's window is made active
    // again for each case.
    SetActiveWindow(window);
    // Does not return until the box is closed, so the looking and closing happen inside this call,
    // in HostWindow::Procedure.
    Call(L"AboutBox");
    ASSERT_EQ(host.dialogsSeen, 1) << "the dialog opened and waited for the user";
    const AboutContent& content = PelorinAboutContent();
    EXPECT_EQ(host.seen.caption, content.caption);
    EXPECT_EQ(host.seen.text, content.text);
    EXPECT_EQ(host.seen.button, content.button);
    EXPECT_TRUE(host.seen.ownerDisabled) << "modal to the host's active window";
    EXPECT_EQ(host.seen.client.cx, host.seen.expectedClient.cx);
    EXPECT_EQ(host.seen.client.cy, host.seen.expectedClient.cy);
    EXPECT_EQ(host.seen.picture.cx, 180);
    EXPECT_EQ(host.seen.picture.cy, 120);
    EXPECT_TRUE(IsWindowEnabled(window)) << "the host's window works again once the box is closed";
  }
}

}  // namespace
}  // namespace pelorin::testing
