// What the overlay wallpaper changes on the desktop and puts back: the wallpaper picture and its style, and the
// desktop's background colour, which becomes the overlay's key colour. Holds the overlay renderer.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "D3DApplication/OverlayRenderer.h"

class DesktopWallpaper {
public:
  // The key colour the desktop background takes while the overlay shows.
  static constexpr COLORREF KEY_COLOUR = RGB(16, 0, 16);

  DesktopWallpaper();

  // Makes the desktop rebuild its layer behind the icons; the message's result.
  static LRESULT SpawnWorkerW();

  // Remembers the background colour, the wallpaper and its style.
  void Save();
  // Stretches the program's picture over the desktop.
  void ApplyStyle();
  // Puts back what Save remembered; E_FAIL when nothing was saved.
  HRESULT Restore();
  // Shows the overlay with the key colour and gives the desktop that colour.
  HRESULT SetBlackBackground();
  bool IsStyleStretched();

  // The renderer once it is ready, and the one being initialised.
  void SetRenderer(std::unique_ptr<OverlayRenderer> renderer);
  OverlayRenderer *GetRenderer() const { return m_pRenderer.get(); }
  void ReleaseRenderer();
  bool IsInitialised() const { return m_bInitialised; }
  void SetInitialised(bool initialised) { m_bInitialised = initialised; }
  void SetColourHandling(bool on) { m_bColourHandling = on; }
  bool IsSaved() const { return m_bSaved; }
  const std::string &GetPicturePath() const { return m_strPicturePath; }
  const std::string &GetSavedPath() const { return m_strSavedPath; }
  const std::string &GetSavedStyle() const { return m_strSavedStyle; }
  COLORREF GetSavedColour() const { return m_SavedColour; }

private:
  bool m_bInitialised = false;
  std::unique_ptr<OverlayRenderer> m_pRenderer;
  bool m_bSaved = false;
  COLORREF m_SavedColour = 0;
  std::string m_strSavedPath;
  std::string m_strPicturePath;
  std::string m_strSavedStyle;
  COLORREF m_AppliedColour = 0;
  bool m_bColourHandling = false;
};
