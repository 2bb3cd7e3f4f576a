// The fixed names the screensaver module works with: the product, its registry keys and the player's file.
#pragma once

inline constexpr char PRODUCT_NAME[] = "Fernmoor 3D Screensaver";
inline constexpr char PRODUCT_VERSION[] = "1.0";
// PlayerCandidates appends this to each folder it tries, so it must equal the installed file's
// name.
inline constexpr char PLAYER_FILE_NAME[] = "Fernmoor 3D Screensaver.exe";
// Ends in a backslash because the playlist dialog appends a product name directly; with
// PRODUCT_NAME the result equals SETTINGS_KEY.
inline constexpr char PRODUCT_KEY_PREFIX[] = "Software\\Veltmark\\";
inline constexpr char SETTINGS_KEY[] = "Software\\Veltmark\\Fernmoor 3D Screensaver";
// Has to match the installer's subkey exactly, suffix included, for InstallLocation to be found.
inline constexpr char UNINSTALL_KEY[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fernmoor 3D Screensaver_is1";
inline constexpr char PACKAGE_UNINSTALL_KEY[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fernmoor 3D Screensaver and Animated Wallpaper_is1";
inline constexpr char RUN_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char AUTORUN_VALUE[] = "VeltmarkAnimatedWallpaper";
// The text block the playlist dialog selects before it translates its controls.
inline constexpr char SETTINGS_TEXT_BLOCK[] = "Screensaver Settings Dialog";

// Resources of the module.
inline constexpr int IDD_SETTINGS = 2003;
inline constexpr int IDD_PLAYLIST = 162;
inline constexpr int IDR_PREVIEW_JPEG = 150;
inline constexpr int IDI_MODULE = 100;
inline constexpr int IDR_LANGUAGES = 11;
