// Keys, buttons and mouse movement of the show: the hot keys first, then the controlled camera; what nobody
// takes ends the show once its first frame is on screen.
#include "D3DApplication/ScreensaverApp.h"

#include "D3DApplication/ShellServices.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/ControlledCamera.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/MusicTrack.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

namespace {

// Decides for each key, button or mouse movement whether something uses it or the show ends. Input
// passes from the hot keys to the controlled camera, and what is left reaches EndShow, unless no
// frame has been rendered yet or an active wallpaper is running. In the key handlers true means
// the input was taken, so a hot key that returns false lets the same key press go on to end the
// show.
const char *const CONTROLLED_CAMERA = "ControlledCamera";

// The high bit of GetKeyState means held and the low bit means toggled; the mask keeps the first
// and ignores the second.
bool CtrlHeld() { return ((GetKeyState(VK_LCONTROL) | GetKeyState(VK_RCONTROL)) & 0xF000) != 0; }

}  // namespace

bool CScreensaverApp::OnKeyOrButton(HWND, UINT message, WPARAM wParam, LPARAM) {
  // With Ctrl held the hot keys are passed over, so Ctrl+F does not toggle the frame rate but goes
  // on to the camera and the ending.
  if (!CtrlHeld()) {
    for (size_t i = 0; i < m_HotKeys.size(); ++i) {
      // A callback may add hot keys; the entry is copied so that the call survives that.
      const HotKey entry = m_HotKeys[i];
      if (entry.key == static_cast<int>(wParam) && entry.message == message && entry.callback &&
          entry.callback(entry.data))
        return true;
    }
  }
  if (m_pMainScene != nullptr) {
    Camera *camera = m_pMainScene->GetActiveCamera();
    // The name is the only check of the camera's type before the static_cast, so no other class of
    // camera may carry it.
    if (camera != nullptr && camera->m_Name == CONTROLLED_CAMERA &&
        static_cast<CControlledCamera *>(camera)->IsControlKey(static_cast<int>(wParam)))
      return true;
  }
  // Until the first frame is rendered, leftover input is swallowed, so a key pressed during
  // loading does not end the show.
  if (!m_bFrameRendered) return true;
  // Print Screen must reach Windows without ending the show it is meant to capture.
  if (wParam == VK_SNAPSHOT) return false;
  if (!(m_bWallpaperMode && m_bWallpaperRenderingActive)) EndShow();
  return false;
}

bool CScreensaverApp::OnMouseMove(HWND, UINT, WPARAM, LPARAM lParam) {
  if (!m_bFrameRendered) return true;
  if (m_Settings.GetNode("DisableOnMouseActivate").GetInt() != 0 || (m_bWallpaperMode && m_bWallpaperRenderingActive))
    return false;
  // The cast to SHORT keeps the sign, as coordinates can be negative with several monitors: 0xFFF6
  // becomes -10, not 65526.
  const int x = static_cast<SHORT>(LOWORD(lParam));
  const int y = static_cast<SHORT>(HIWORD(lParam));
  // -1 stands for "no position yet". The first message only records where the pointer is, since
  // Windows can send a move without real movement; after that a change of one pixel ends the show.
  if (m_LastMouseX == -1) m_LastMouseX = x;
  if (m_LastMouseY == -1) m_LastMouseY = y;
  if (x == m_LastMouseX && y == m_LastMouseY) {
    m_LastMouseX = x;
    m_LastMouseY = y;
  } else {
    EndShow();
  }
  return false;
}

// A nonzero wParam silences sounds and music, zero brings both back to 100, whatever their volume
// was before.
bool CScreensaverApp::OnUserMessage(HWND, UINT, WPARAM wParam, LPARAM) {
  if (wParam != 0) {
    SetSoundsVolume(0, false);
    SetMusicVolume(0);
  } else {
    SetSoundsVolume(100, false);
    SetMusicVolume(100);
  }
  return false;
}

bool CScreensaverApp::OnHotKey(int key) {
  switch (key) {
    case 'F':
      if (m_bDisableFPS) return false;
      m_bShowFPS = !m_bShowFPS;
      // Makes DeleteDeviceObjects write the choice to the registry; without a toggle nothing is
      // written.
      m_bFPSChoiceChanged = true;
      return true;
    case 'M':
      if (m_bDisableMute) return false;
      SoundObject::ToggleMuteAll();
      if (m_pMusicPlayer != nullptr) m_pMusicPlayer->ToggleMuteAll();
      return true;
    case 'P': {
      CTimer *timer = m_pGlobalTimer;
      // The global timer stands still during the capture, so the animation does not jump by the
      // time the capture took. With the debug timer in use it is left alone.
      if (!m_bUseDebugTimer) timer->Pause();
      ShellServices::TakeScreenshot(m_SelectedAdapter, m_bMultiHead, m_pd3dDevice, GetProductName());
      if (!m_bUseDebugTimer) timer->Resume();
      return true;
    }
    // Returns false on purpose: the key counts as not taken, OnKeyOrButton goes on to EndShow, and
    // the flags set here say what follows the exit.
    case 'S':
      m_bResetOnExit = true;
      m_bOpenSettingsAfterExit = true;
      return false;
    case VK_F1: ToggleHotKeyHelp(); return true;
    case VK_F9: return true;
    default: return false;
  }
}

bool CScreensaverApp::OnCameraKey(HWND, UINT message, WPARAM key) {
  if (message != WM_KEYDOWN) return false;
  if (key != VK_F1 && key != VK_F2) return false;
  // F1 and F2 count as taken even without a scene, so they do not fall through to another handler.
  if (m_pMainScene == nullptr) return true;
  if (key == VK_F1) {
    Object *first = m_pMainScene->FindObject("Camera01", Object::TypeCamera);
    if (first != nullptr) m_pMainScene->SetActiveCamera(static_cast<Camera *>(first));
  } else {
    Camera *next = m_pMainScene->GetNextCamera(m_pMainScene->GetActiveCamera());
    if (next != nullptr) m_pMainScene->SetActiveCamera(next);
  }
  return true;
}

bool CScreensaverApp::OnTuningKey(HWND, UINT message, WPARAM key) {
  if (!(m_Tuning.Use("EnableControl").value > 0.0f)) return false;
  if (message == WM_KEYDOWN) {
    if (key == VK_ESCAPE) {
      // Saving comes before EndShow and only when a value has changed, so a plain Escape leaves
      // the file untouched.
      if (m_Tuning.AnyValueChanged()) m_Tuning.Save("values.txt");
      EndShow();
    }
    m_Tuning.HandleKey(static_cast<int>(key));
  }
  // While the control is enabled each message counts as taken, including those other than
  // WM_KEYDOWN.
  return true;
}
