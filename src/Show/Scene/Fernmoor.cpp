// The show's object: its construction, the per-frame update, input, tuning changes, the environment faces and
// the release of its device resources.
#include "Show/Scene/Fernmoor.h"

#include <cmath>
#include <cstring>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/SimpleCamera.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Show/Scene/SceneSetters.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
// The show fades in from black over its first seconds.
constexpr float kStartFadeSeconds = 3.0f;

// A name shorter than the prefix simply compares unequal.
bool StartsWith(const std::string &name, const char *prefix) {
  return name.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

Fernmoor::Fernmoor(const std::string &commandLine) : CScreensaverApp(commandLine) {
  m_strProductName = "Fernmoor";
  m_strScreensaverTitle = m_strProductName + " 3D Screensaver";
  m_strWallpaperTitle = m_strProductName + " 3D Animated Wallpaper";
  m_strProductId = "fernmoor";
  m_strVersion = "1.0";
  m_dwMinDepthBits = 24;
  m_dwMinStencilBits = 8;
}

Fernmoor::~Fernmoor() {
  // The look-around copy of a scene camera may be the scene's current camera: the scene must not keep it.
  if (m_pMainScene != nullptr && m_LookAround.camera && m_pMainScene->m_ActiveCamera == m_LookAround.camera.get())
    m_pMainScene->m_ActiveCamera = nullptr;
  // In a destructor this call runs this class's own version, even if a derived class overrides it.
  DeleteSceneResources();
}

// Rises quickly and then levels off: 0 at 0 seconds, about 0.71 at 1.5 and 1 at 3. The sine would
// fall again beyond that, so callers must stop at the fade's end.
float Fernmoor::StartFade(float seconds) { return std::sin(seconds / kStartFadeSeconds * kHalfPi); }

float Fernmoor::AppTime() const {
  // Without a timer the time reads as 0, which UpdateFrame takes as the start of the fade, so the
  // scene is held at black.
  return m_pSessionTimer != nullptr ? static_cast<float>(m_pSessionTimer->GetTime()) : 0.0f;
}

HRESULT Fernmoor::UpdateFrame() {
  const float t = AppTime();
  // After the fade this no longer writes the visibility, and the last value stands. The curve is
  // flat there, so little is lost if the last fading frame falls early: 2.9 seconds already gives
  // about 0.999.
  if (t < kStartFadeSeconds) m_SceneVisibility = StartFade(t);
  UpdateSoundVolumes();
  if (m_bSoundsWorking) UpdateRandomSounds();
  if (m_pMusicPlayer != nullptr) m_pMusicPlayer->Update();
  return S_OK;
}

bool Fernmoor::OnKeyOrButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CScreensaverApp::OnKeyOrButton(window, message, wParam, lParam);
}

bool Fernmoor::OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // While the look-around follows the mouse, moving it is part of the show.
  if (m_LookAround.enabled) return true;
  return CScreensaverApp::OnMouseMove(window, message, wParam, lParam);
}

bool Fernmoor::OnTuningChanged(const std::string &name, float * /*value*/) {
  if (StartsWith(name, "Debug")) {
    // The changed name may be any that starts with "Debug", so the switch is read by its own name
    // and not taken from the value passed in.
    const bool labels = m_Tuning.Use("Debug.DrawLabels").value > 0.0f;
    if (m_pMainScene != nullptr)
      for (auto &[objectName, object] : m_pMainScene->m_Objects) {
        if (object->GetType() != Object::TypeGeomObject) continue;
        auto *geometry = static_cast<GeomObject *>(object);
        if (labels)
          geometry->m_DebugFlags |= ObjectDebugAxes | ObjectDebugName;
        else
          geometry->m_DebugFlags &= ~static_cast<uint32_t>(ObjectDebugAxes | ObjectDebugName);
      }
  } else if (StartsWith(name, "CameraSelector")) {
    BindCameraPlanes();
  } else if (StartsWith(name, "Sounds")) {
    ApplySoundSettings();
  } else if (StartsWith(name, "Units")) {
    // The units read their tuning themselves.
  } else if (StartsWith(name, "Materials.")) {
    ApplyMaterialGroupTuning();
  } else if (StartsWith(name, "Fog.")) {
    ApplyExpHeightFog();
  }
  // The result is false whichever branch ran, even for a name that was handled here.
  return false;
}

void Fernmoor::RenderEnvironment() {
  if (m_pMainScene == nullptr || m_pMainScene->GetActiveCamera() == nullptr) return;
  // Kept so that the scene can get its own camera back after the face is drawn.
  Camera *previous = m_pMainScene->GetActiveCamera();
  CRenderDevice *device = CRenderDevice::Instance();
  CSimpleCamera face(*previous);
  // Either matrix may be absent from the device; the face then keeps what it copied from the
  // scene's camera.
  if (const D3DXMATRIX *view = device->GetTransformSlot(D3DTS_VIEW)) {
    face.m_View = *view;
    face.SetViewMatrix(*view);
    D3DXVECTOR3 origin(0, 0, 0), moved;
    D3DXVec3TransformCoord(&moved, &origin, view);
    face.SetStoredPosition(-moved);
  }
  if (const D3DXMATRIX *projection = device->GetTransformSlot(D3DTS_PROJECTION)) face.m_Projection = *projection;
  // The scene now points at a local object, so the previous camera has to be set again before this
  // function returns. An early exit added between the two would leave the scene with a dangling
  // pointer.
  m_pMainScene->m_ActiveCamera = &face;
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGDENSITY, 0);
  RenderFarObjects();
  m_pMainScene->Render();
  m_pMainScene->SetActiveCamera(previous);
}

void Fernmoor::DeleteSceneResources() {
  // Each pointer is cleared once released, so a repeated call, such as the destructor's after an
  // earlier one, does not release it twice.
  if (m_pBumpTexture != nullptr) {
    m_pBumpTexture->Release();
    m_pBumpTexture = nullptr;
  }
  if (m_pEnvironmentCube != nullptr) {
    m_pEnvironmentCube->Release();
    m_pEnvironmentCube = nullptr;
  }
}
