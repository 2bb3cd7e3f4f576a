// The settings-change notice: after the settings are saved, the running player (screensaver or animated wallpaper)
// is found among the desktop's windows and told to read them again.
#pragma once

#include <windows.h>

// The name of the message both the settings program and the player register.
inline constexpr char RELOAD_REG_INFO_MESSAGE[] = "VeltmarkReloadRegInfoMessage";
// The class of the player's rendering window.
inline constexpr char PLAYER_WINDOW_CLASS[] = "Direct3D Window";

// Searches every top-level window and its descendants for the desktop's icon list view ("SysListView32" whose
// parent is "SHELLDLL_DefView") and the player's window; stops once it knows all it looks for. A handle that is
// not found stays null.
void FindDesktopListView(HWND *desktopView, HWND *desktopListView, HWND *playerWindow);

// Posts the registered message to the player's window. Without a running player nothing is sent: the notice is
// meant for this user's player alone, never for every window of the desktop.
void NotifyPlayerSettingsChanged();
