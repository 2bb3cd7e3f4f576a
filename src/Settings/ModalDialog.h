// The dialog base of the module's windows: a modal run of a dialog template whose messages go to the object's
// ProcessWindowMessage. The object is found again through the dialog window's user data.
#pragma once

#include <windows.h>

class CModalDialog {
public:
  explicit CModalDialog(int templateId) : m_TemplateId(templateId) {}
  virtual ~CModalDialog() = default;
  CModalDialog(const CModalDialog &) = delete;
  CModalDialog &operator=(const CModalDialog &) = delete;

  // The dialog's result, or -1 when it could not be made.
  INT_PTR DoModal(HWND owner, LPARAM param = 0);
  BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

  // True when the message was handled; `result` is then the dialog procedure's answer.
  virtual bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR &result) = 0;

  HWND m_hWnd = nullptr;

private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  int m_TemplateId;
  LPARAM m_Param = 0;
};

inline bool IsChecked(HWND control) { return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline void SetChecked(HWND control, bool checked) {
  SendMessageA(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
