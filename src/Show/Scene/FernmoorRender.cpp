// One frame of the scene in its fixed order, and the camera step within it.
#include "Show/Scene/Fernmoor.h"

#include <cstring>

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Show/Scene/SceneSetters.h"
#include "Show/Scene/TuningValues.h"

namespace {

// Direct3D 9 takes float-valued states as a DWORD holding the same bits, so a numeric cast would
// be wrong: 1.0f must arrive as 0x3F800000, not as 1.
DWORD FloatBits(float value) {
  DWORD bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// The start fade owns the fade level for the show's first seconds.
constexpr float kStartFadeSeconds = 3.0f;

}  // namespace

// Reads these tuning values once, on the first call, so later changes to them in the tree have no
// effect. The result refers to the member itself, so the fog fields that RenderScene fills in
// afterwards are visible through it too.
const Fernmoor::FirstFrameValues &Fernmoor::FirstFrame() {
  if (!m_FirstFrame.read) {
    m_FirstFrame.read = true;
    m_FirstFrame.mipMapBias = ReadTuning(m_Tuning, "MipMapLODBias");
    m_FirstFrame.ambient = PackColourRounding(ReadTuning(m_Tuning, "Ambient.r"), ReadTuning(m_Tuning, "Ambient.g"),
                                              ReadTuning(m_Tuning, "Ambient.b"), 1.0f);
  }
  return m_FirstFrame;
}

void Fernmoor::RenderScene() {
  CRenderDevice *device = CRenderDevice::Instance();
  Step("debug");
  CDebugInfo::Instance()->Clear();
  // The counters cover one frame, so they start again from zero here.
  GeomObject::g_drawCallCount = 0;
  GeomObject::g_triangleCount = 0;

  const FirstFrameValues &first = FirstFrame();
  Step("mipmap bias");
  device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(first.mipMapBias));
  device->SetSamplerState(1, D3DSAMP_MIPMAPLODBIAS, FloatBits(first.mipMapBias));
  Step("ambient");
  device->SetRenderState(D3DRS_AMBIENT, first.ambient);

  Step("cameras");
  // Settles the active camera first, since the fog controller, the far objects and the particles
  // below all ask the scene for it.
  UpdateCameras();
  Step("rotation objects");
  UpdateRotationObjects();
  Step("object tree");
  // Follows the rotors, which have just changed their objects' local matrices, so the tree is
  // updated with this frame's turn.
  if (m_pMainScene != nullptr) m_pMainScene->m_Root->Update();
  if (m_bUnitsEnabled) UpdateUnits();

  Step("fog controller");
  m_FogController.SetCamera(m_pMainScene != nullptr ? m_pMainScene->GetActiveCamera() : nullptr);
  m_FogControllerDensity = m_FogController.Update();
  const D3DXVECTOR4 &fogColour = m_FogController.GetColour();
  for (int i = 0; i < 4; ++i) m_FogColour[i] = fogColour[i];
  // These fog values can't be read in FirstFrame, because with radial density the fog density
  // comes from the controller, which has only now been updated. In that case the density of the
  // first frame is the one kept.
  if (!m_FirstFrame.fogRead) {
    m_FirstFrame.fogRead = true;
    m_FirstFrame.radialDensity = ReadTuning(m_Tuning, "Fog.RadialDensity") > 0.5f;
    m_FirstFrame.fogMode = static_cast<int>(ReadTuning(m_Tuning, "Fog.Mode"));
    m_FirstFrame.fogDensity =
        m_FirstFrame.radialDensity ? m_FogControllerDensity : ReadTuning(m_Tuning, "Fog.Density");
    m_FirstFrame.fogDensityReflection = ReadTuning(m_Tuning, "Fog.DensityReflection");
    m_FirstFrame.fogStart = ReadTuning(m_Tuning, "Fog.LinearStart");
    m_FirstFrame.fogEnd = ReadTuning(m_Tuning, "Fog.LinearEnd");
  }
  Step("fog states");
  device->SetRenderState(D3DRS_FOGENABLE, first.fogMode != 0 ? TRUE : FALSE);
  // Unlike the mode and the distances, the colour follows the controller every frame.
  device->SetRenderState(D3DRS_FOGCOLOR,
                         PackColourRounding(m_FogColour[0], m_FogColour[1], m_FogColour[2], m_FogColour[3]));
  // Linear fog is defined by a start and an end, the exponential modes by a density, so each
  // branch sets only the states its mode uses.
  if (first.fogMode == D3DFOG_LINEAR) {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(first.fogStart));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(first.fogEnd));
  } else {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, static_cast<DWORD>(first.fogMode));
    device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(first.fogDensity));
  }

  Step("water textures");
  SetFogEnabled(false);
  RenderWaterTextures();
  SetFogEnabled(true);
  Step("far objects");
  RenderFarObjects();

  Step("lights");
  if (m_pMainScene != nullptr) {
    // Switches every scene light off and then the sun alone back on. The sun stays on from here
    // through the water fog object and is switched off before the blended objects.
    for (Light *light : m_pMainScene->m_Lights) light->m_On = false;
    if (m_pSunLight != nullptr) m_pSunLight->m_On = true;
    m_pMainScene->m_LightList->SwitchOff();
  }

  Step("cauldron bubbles");
  UpdateCauldronBubbles();
  Step("scene");
  if (m_pMainScene != nullptr) m_pMainScene->Render();
  Step("light groups");
  UpdateLightGroups();
  Step("bump objects");
  RenderBumpObjects();
  Step("impostors");
  RenderImpostors();
  Step("water specular");
  // The specular pass leaves the depth buffer as it was, and depth writes must come back on for
  // what follows.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  RenderWaterSpecular();
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Step("water fog object");
  RenderWaterFogObject();
  if (m_pSunLight != nullptr) m_pSunLight->m_On = false;

  Step("blended objects");
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  if (IDirect3DDevice9 *d3d = GetDevice())
    for (GeomObject *object : m_BlendedObjects)
      for (uint32_t part = 0; part < object->m_Meshes.size(); ++part) object->RenderPart(d3d, part);

  Step("flames and glass");
  RenderFlamesAndGlass();
  Step("steam");
  // Applies the camera again because RenderSteam only passes it to the particle system.
  // UpdateFireParticles does this for itself.
  if (m_pMainScene != nullptr && m_pMainScene->GetActiveCamera() != nullptr)
    m_pMainScene->GetActiveCamera()->Apply(m_pMainScene->m_RenderContext);
  RenderSteam();
  Step("fire particles");
  UpdateFireParticles();
  Step("halos");
  RenderHalos();
  Step("fireflies");
  RenderFireflies();
  Step("moon glow");
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  RenderMoonGlow();
  // Runs once, at the end of the first frame, when the first-frame fog values have already been
  // read and used.
  if (!m_bFirstFrameDone) {
    m_bFirstFrameDone = true;
    Step("height fog");
    ApplyExpHeightFog();
  }
}

// Takes the object the camera control shows, passes it through the look-around and makes the
// result the scene's active camera. Units are moved only when the followed camera changes.
void Fernmoor::UpdateCameras() {
  SnowmereCameraControl &control = m_Cameras.control;
  control.m_BlackTime = ReadTuning(m_Tuning, "CameraSelector.BlackTime");
  Object *shown = control.Update();
  // Up to and including three seconds the visibility is left alone; after that it follows the
  // selector's fade, and UpdateSoundVolumes scales the sounds by it.
  if (AppTime() > kStartFadeSeconds) m_SceneVisibility = control.GetFadeFactor();

  // The type is checked before the cast, so anything shown that is not a camera counts as none.
  auto *camera = shown != nullptr && shown->GetType() == Object::TypeCamera ? static_cast<Camera *>(shown) : nullptr;
  if (camera != nullptr) {
    // The look-around axes are reset only on a change of camera. When no camera is shown, the
    // previous source stays in use.
    if (camera != m_LookAround.sourceCamera) m_LookAround.ResetAxes();
    m_LookAround.sourceCamera = camera;
  }
  Camera *followed = m_LookAround.sourceCamera;
  if (followed != nullptr) m_Cameras.ApplyFov(*followed);
  if (m_pMainScene == nullptr) return;

  m_LookAround.ApplyToCamera(&m_pMainScene->m_ActiveCamera);
  if (m_pMainScene->m_ActiveCamera != nullptr) m_pMainScene->SetActiveCamera(m_pMainScene->m_ActiveCamera);
  if (Camera *current = m_pMainScene->GetActiveCamera()) current->Apply(m_pMainScene->m_RenderContext);

  // Compares the source camera, not the active one, so looking around does not count as a change.
  // On a real change the tree is updated before the units are moved for the new camera.
  if (followed == m_pLastFollowedCamera) return;
  m_pMainScene->m_Root->Update();
  MoveUnitsForCamera(followed);
  m_pLastFollowedCamera = followed;
}
