// The notification area: the icons Shell_NotifyIconA adds, changes and removes, with their tips and balloons.
// The desktop's tray itself is what tests drive (fernmoor_user.h): a click posts the icon's callback message.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "WindowTable.h"
#include "fernmoor_user.h"
#include "shellapi.h"
#include "windows.h"

namespace {

using fernmoor::platform::NotifyIcon;

std::mutex g_iconLock;
std::vector<NotifyIcon> g_icons;

// A fixed-size text of the record up to its terminator or its end.
template <size_t N>
std::string TextOf(const CHAR (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

std::vector<NotifyIcon>::iterator FindIcon(HWND hwnd, UINT id) {
  return std::find_if(g_icons.begin(), g_icons.end(),
                      [&](const NotifyIcon &icon) { return icon.hwnd == hwnd && icon.id == id; });
}

void Apply(NotifyIcon &icon, const NOTIFYICONDATAA &data) {
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon.icon = data.hIcon;
  if (data.uFlags & NIF_TIP) icon.tip = TextOf(data.szTip);
  if (data.uFlags & NIF_INFO)
    icon.balloons.push_back({TextOf(data.szInfoTitle), TextOf(data.szInfo), data.dwInfoFlags, data.uTimeout});
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  // Older, shorter records are accepted as Windows does; every member read here is in the shortest one.
  if (!data || data->cbSize < offsetof(NOTIFYICONDATAA, szTip) + sizeof(data->szTip) || !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_iconLock);
  auto it = FindIcon(data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      if (it != g_icons.end()) return FALSE;
      NotifyIcon icon;
      icon.hwnd = data->hWnd;
      icon.id = data->uID;
      Apply(icon, *data);
      g_icons.push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == g_icons.end()) return FALSE;
      Apply(*it, *data);
      return TRUE;
    case NIM_DELETE:
      if (it == g_icons.end()) return FALSE;
      g_icons.erase(it);
      return TRUE;
    case NIM_SETVERSION:
      if (it == g_icons.end()) return FALSE;
      it->version = data->uVersion;
      return TRUE;
    case NIM_SETFOCUS:
      return it != g_icons.end();
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT) {
  if (type == IMAGE_ICON) return LoadIconA(instance, name);
  if (type == IMAGE_CURSOR) return LoadCursorA(instance, name);
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

namespace fernmoor::platform {

std::vector<NotifyIcon> NotifyIcons() {
  std::lock_guard<std::mutex> lock(g_iconLock);
  return g_icons;
}

bool ClickNotifyIcon(HWND hwnd, UINT id, UINT mouseMessage) {
  UINT callback = 0;
  {
    std::lock_guard<std::mutex> lock(g_iconLock);
    auto it = FindIcon(hwnd, id);
    if (it == g_icons.end() || it->callbackMessage == 0) return false;
    callback = it->callbackMessage;
  }
  return PostMessageA(hwnd, callback, id, mouseMessage) != FALSE;
}

void RestartTaskbar() {
  // The windows that had icons hear it too, also when they are children (a wallpaper inside the desktop).
  std::vector<HWND> told = detail::TopLevelWindows();
  {
    std::lock_guard<std::mutex> lock(g_iconLock);
    for (const NotifyIcon &icon : g_icons)
      if (std::find(told.begin(), told.end(), icon.hwnd) == told.end()) told.push_back(icon.hwnd);
    g_icons.clear();
  }
  const UINT created = RegisterWindowMessageA("TaskbarCreated");
  for (HWND hwnd : told) PostMessageA(hwnd, created, 0, 0);
}

void ResetNotifyIcons() {
  std::lock_guard<std::mutex> lock(g_iconLock);
  g_icons.clear();
}

}  // namespace fernmoor::platform
