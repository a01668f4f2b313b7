#include "com/about_box.h"

#include <windows.h>

#include "com/module_state.h"
#include "com/resource_ids.h"

namespace pelorin::com {
namespace {

INT_PTR CALLBACK AboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // The system menu's Close and the Escape key arrive as IDCANCEL and do what OK does.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void AboutBox::ShowModal(const AboutContent&) {
  // No owner of its own: modal to whatever window of the host is active.
  DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(PELORIN_IDD_ABOUT), GetActiveWindow(), AboutProcedure, 0);
}

}  // namespace pelorin::com
