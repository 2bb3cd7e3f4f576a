/*
 * Saves the user's desktop picture, style and background colour, replaces them for the show and
 * puts them back. Save has to come before Restore, which fails without it. The style lives in the
 * registry and takes effect when a picture is set, so the style is written first. The overlay's
 * renderer is owned here too, and SetBlackBackground needs it together with the initialised flag.
 */
#include "D3DApplication/DesktopWallpaper.h"

#include <cstring>

namespace {

const char *const DESKTOP_KEY = "Control Panel\\Desktop";
const char *const STYLE_VALUE = "WallpaperStyle";
const char *const STRETCHED = "2";

bool ReadStyle(std::string &style) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, DESKTOP_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  char buffer[MAX_PATH] = {};
  DWORD type = 0;
  // One byte is held back and stays zero, because a registry string may be stored without its
  // terminator.
  DWORD size = sizeof(buffer) - 1;
  const LONG rc = RegQueryValueExA(key, STYLE_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  style.assign(buffer, strnlen(buffer, size));
  return true;
}

void WriteStyle(const std::string &style) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, DESKTOP_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The size of a REG_SZ value includes the terminating zero, hence the + 1.
  RegSetValueExA(key, STYLE_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE *>(style.c_str()),
                 static_cast<DWORD>(style.size() + 1));
  RegFlushKey(key);
  RegCloseKey(key);
}

std::string CurrentWallpaper() {
  char path[MAX_PATH + 1] = {};
  if (!SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0)) return std::string();
  return path;
}

void SetWallpaper(const std::string &path) {
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char *>(path.c_str()), SPIF_SENDWININICHANGE);
}

}  // namespace

DesktopWallpaper::DesktopWallpaper() {
  char module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, module, sizeof(module));
  // A truncated path returns the full buffer size, here 260, and is dropped; the picture's name
  // then stands without a folder.
  std::string folder(module, length < sizeof(module) ? length : 0);
  const size_t separator = folder.find_last_of("\\/");
  folder = separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
  m_strPicturePath = folder + "Background.bmp";
}

LRESULT DesktopWallpaper::SpawnWorkerW() {
  HWND shell = FindWindowA("Progman", "Program Manager");
  if (shell == nullptr) return 0;
  return SendMessageA(shell, 0x052C, 13, 1);
}

void DesktopWallpaper::Save() {
  // Stays false while the saved values are being replaced.
  m_bSaved = false;
  m_SavedColour = GetSysColor(COLOR_BACKGROUND);
  m_strSavedStyle.clear();
  ReadStyle(m_strSavedStyle);
  m_strSavedPath = CurrentWallpaper();
  m_bSaved = true;
}

void DesktopWallpaper::ApplyStyle() {
  WriteStyle(STRETCHED);
  SetWallpaper(m_strPicturePath);
  InvalidateRect(nullptr, nullptr, TRUE);
}

bool DesktopWallpaper::IsStyleStretched() {
  std::string style;
  return ReadStyle(style) && style == STRETCHED;
}

// Puts back only what still carries the show's values, so that changes the user made meanwhile
// survive. With a saved style of "0", a current "2" goes back to "0", but a "6" chosen since then
// is kept.
HRESULT DesktopWallpaper::Restore() {
  if (!m_bSaved) return E_FAIL;
  const bool stretched = IsStyleStretched();
  if (stretched) WriteStyle(m_strSavedStyle);
  const std::string current = CurrentWallpaper();
  if (current != m_strPicturePath) {
    // The user chose another picture meanwhile: it stays, shown again so that the restored style applies.
    if (stretched) SetWallpaper(current);
  } else {
    SetWallpaper(m_strSavedPath);
  }
  // The colour is restored only if it is still the one applied by SetBlackBackground.
  if (m_bColourHandling && GetSysColor(COLOR_BACKGROUND) == m_AppliedColour) {
    const INT element = COLOR_BACKGROUND;
    if (!SetSysColors(1, &element, &m_SavedColour)) return E_FAIL;
  }
  return S_OK;
}

// The renderer and the desktop get the same colour. The desktop's is changed only after Show has
// succeeded and only with colour handling on.
HRESULT DesktopWallpaper::SetBlackBackground() {
  if (!m_bInitialised || m_pRenderer == nullptr) return E_FAIL;
  m_AppliedColour = KEY_COLOUR;
  const HRESULT shown = m_pRenderer->Show(m_AppliedColour);
  if (SUCCEEDED(shown) && m_bColourHandling) {
    const INT element = COLOR_BACKGROUND;
    if (!SetSysColors(1, &element, &m_AppliedColour)) return E_FAIL;
  }
  return shown;
}

void DesktopWallpaper::SetRenderer(std::unique_ptr<OverlayRenderer> renderer) { m_pRenderer = std::move(renderer); }

void DesktopWallpaper::ReleaseRenderer() {
  if (m_pRenderer != nullptr) m_pRenderer->Release();
  m_pRenderer.reset();
  // SetBlackBackground fails from here on until a new renderer is set and marked as initialised.
  m_bInitialised = false;
}
