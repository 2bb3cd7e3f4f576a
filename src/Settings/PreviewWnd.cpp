/*
 * Puts a child window over the client area of the host window and runs a message loop for it.
 * Windows destroys the child together with its host; PreviewProc then posts the quit message,
 * which ends the loop and lets RunPreview return.
 */
#include "PreviewWnd.h"

#include <cstdio>

#include "ModuleNames.h"

namespace {

constexpr char PREVIEW_CLASS[] = "Fernmoor Preview";

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The pair marks the window's dirty area as painted; without it Windows would keep sending
      // WM_PAINT.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int RunPreview(HINSTANCE instance, HWND host) {
  RECT client{};
  // The handle comes from the command line, so GetClientRect also serves as the test that it names
  // an existing window.
  if (!host || !GetClientRect(host, &client)) {
    std::fprintf(stderr, "%s: the preview window %lu is not a window\n", PRODUCT_NAME,
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(host)));
    return 1;
  }
  // These styles have no border or caption, so the rectangle keeps the host's client size.
  AdjustWindowRect(&client, WS_CHILD | WS_VISIBLE, FALSE);
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = &PreviewProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = PREVIEW_CLASS;
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, PREVIEW_CLASS, "", WS_CHILD | WS_VISIBLE, client.left, client.top,
                                client.right - client.left, client.bottom - client.top, host, nullptr, instance, nullptr);
  if (!window) {
    std::fprintf(stderr, "%s: no preview window can be made in window %lu\n", PRODUCT_NAME,
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(host)));
    return 1;
  }
  ShowWindow(window, SW_SHOW);
  MSG msg;
  // Ends on 0, the quit message, and also on -1, which GetMessageA returns on an error.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
