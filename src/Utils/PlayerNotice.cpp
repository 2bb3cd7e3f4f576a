#include "Engine/Utils/PlayerNotice.h"

#include <cstring>

namespace {

struct Search {
  HWND view = nullptr;
  HWND listView = nullptr;
  HWND player = nullptr;
};

bool ClassIs(HWND hwnd, const char *name) {
  char buffer[1024] = {};
  GetClassNameA(hwnd, buffer, sizeof buffer);
  return lstrcmpA(buffer, name) == 0;
}

BOOL CALLBACK VisitDescendant(HWND hwnd, LPARAM lParam) {
  Search &search = *reinterpret_cast<Search *>(lParam);
  if (ClassIs(hwnd, "SysListView32")) {
    const HWND parent = GetParent(hwnd);
    if (parent != nullptr && ClassIs(parent, "SHELLDLL_DefView")) {
      search.view = parent;
      search.listView = hwnd;
      if (search.player != nullptr) return FALSE;
    }
  } else if (ClassIs(hwnd, PLAYER_WINDOW_CLASS)) {
    search.player = hwnd;
    if (search.listView != nullptr) return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK VisitTopLevel(HWND hwnd, LPARAM lParam) {
  Search &search = *reinterpret_cast<Search *>(lParam);
  if (ClassIs(hwnd, PLAYER_WINDOW_CLASS)) {
    search.player = hwnd;
    return search.listView != nullptr && search.view != nullptr ? FALSE : TRUE;
  }
  EnumChildWindows(hwnd, VisitDescendant, lParam);
  return search.view != nullptr && search.listView != nullptr && search.player != nullptr ? FALSE : TRUE;
}

}  // namespace

void FindDesktopListView(HWND *desktopView, HWND *desktopListView, HWND *playerWindow) {
  Search search;
  EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
  if (desktopView != nullptr) *desktopView = search.view;
  if (desktopListView != nullptr) *desktopListView = search.listView;
  if (playerWindow != nullptr) *playerWindow = search.player;
}

void NotifyPlayerSettingsChanged() {
  HWND view = nullptr, listView = nullptr, player = nullptr;
  FindDesktopListView(&view, &listView, &player);
  const UINT message = RegisterWindowMessageA(RELOAD_REG_INFO_MESSAGE);
  // Only this user's player hears it; a broadcast would reach every program's windows.
  if (player != nullptr) PostMessageA(player, message, 0, 0);
}
