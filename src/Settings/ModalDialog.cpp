/*
 * Runs a dialog template modally and links its window to the C++ object: DoModal passes `this` as
 * the creation parameter, and DialogProc stores it at WM_INITDIALOG and reads it back for later
 * messages.
 */
#include "ModalDialog.h"

INT_PTR CModalDialog::DoModal(HWND owner, LPARAM param) {
  m_Param = param;
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_TemplateId), owner, &CModalDialog::DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CModalDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CModalDialog *self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CModalDialog *>(lParam);
    self->m_hWnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
    // The handler gets the caller's parameter here, not the object pointer that carried it.
    lParam = self->m_Param;
  } else {
    self = reinterpret_cast<CModalDialog *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no object yet and get the default
  // handling.
  if (!self) return FALSE;
  INT_PTR result = TRUE;
  const bool handled = self->ProcessWindowMessage(hwnd, message, wParam, lParam, result);
  if (message == WM_NCDESTROY) self->m_hWnd = nullptr;
  if (!handled) return FALSE;
  // Only WM_INITDIALOG passes `result` on, where it decides whether Windows sets the default
  // focus; other handled messages answer TRUE.
  return message == WM_INITDIALOG ? result : TRUE;
}
