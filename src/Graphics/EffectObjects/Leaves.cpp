/*
 * Draws leaf objects outside the normal scene list, with wave distortion that follows a
 * noise-driven wind. LeavesManager takes a GeomObject out of the scene, wraps it in a Leaves and
 * keeps that in m_Leaves. For each Leaves, PrepareSort derives a draw order from the camera
 * distance, and Render writes the wave parameters to the materials' techniques before drawing the
 * parts.
 */
#include "Engine/Graphics/EffectObjects/Leaves.h"

#include <cfloat>
#include <cstring>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Utils/ImprovedNoise.h"
#include "Engine/Utils/Log.h"

namespace {
// For non-negative floats the bit patterns sort in the same order as the values, so FLT_MAX gives
// a very large integer key.
int32_t FloatBits(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
}  // namespace

Leaves::Leaves(LeavesManager *manager) : m_Manager(manager) {
  m_SortKey = Key;
  m_SortOrder = FloatBits(FLT_MAX);
  m_Clock.SetTime(0.0f);
}

void Leaves::PrepareSort() {
  float distance = 0.0f;
  const float *eye = m_Scene ? m_Scene->GetCameraPosition() : nullptr;
  if (eye && m_Object) {
    const D3DXVECTOR3 *position = m_Object->GetPosition();
    const D3DXVECTOR3 d(eye[0] - position->x, eye[1] - position->y, eye[2] - position->z);
    distance = D3DXVec3Length(&d);
  }
  // Farther leaves first among the transparent group.
  m_SortOrder = FloatBits(FLT_MAX) - static_cast<int32_t>(distance);
}

// Blends between the two scales by the noise value: with scales 0.5 and 1.5, noise of 0.25 gives
// 0.75.
float Leaves::WindScale() {
  const float s = static_cast<float>(m_Clock.GetTime()) * m_WindChangeFrequency;
  return m_WindMinScale + Noise3D(s, s, s) * (m_WindMaxScale - m_WindMinScale);
}

void Leaves::Render() {
  if (!m_Object || !m_Object->IsVisible() || !m_Enabled) return;
  // A start request is consumed only once the object is visible and enabled; until then it stays
  // pending.
  if (m_StartRequested) {
    m_Running = true;
    m_StartRequested = false;
  }
  if (!m_Running) return;
  // Sampled once per call, so that all meshes of the object sway with the same strength.
  const float wind = WindScale();
  m_CurrentDistortX = m_WaveDistortX * wind;
  m_CurrentDistortY = m_WaveDistortY * wind;
  m_CurrentDistortZ = m_WaveDistortZ * wind;
  for (const auto &mesh : m_Object->m_Meshes) {
    Material *material = mesh ? mesh->m_Material : nullptr;
    if (!material) continue;
    Technique *technique = material->GetTechnique();
    // A technique without this variable gets no wave values, but its mesh is still drawn by the
    // loop below.
    if (!technique || technique->variables.find("waveDistortx") == technique->variables.end()) continue;
    EffectObjects::SetVector(*technique, "waveDistortx", m_CurrentDistortX);
    EffectObjects::SetVector(*technique, "waveDistorty", m_CurrentDistortY);
    EffectObjects::SetVector(*technique, "waveDistortz", m_CurrentDistortZ);
    EffectObjects::SetVector(*technique, "waveDirx", m_WaveDirX * m_WaveFrequency);
    EffectObjects::SetVector(*technique, "waveDiry", m_WaveDirY * m_WaveFrequency);
    EffectObjects::SetVector(*technique, "waveSpeed", m_WaveSpeed);
  }
  IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device;
  for (uint32_t i = 0; i < m_Object->m_Meshes.size(); ++i) m_Object->RenderPart(device, i);
}

LeavesManager::LeavesManager(ISceneObjects *scene, std::string name) : m_Name(std::move(name)), m_Scene(scene) {}

// The manager owns the result. The returned pointer stays valid when m_Leaves grows, because the
// vector holds unique_ptrs.
Leaves *LeavesManager::AddLeaves(const std::string &objectName) {
  Object *found = m_Scene ? m_Scene->FindObject(objectName, Object::TypeGeomObject) : nullptr;
  if (!found) {
    CLog::Print("Error while adding leaves. No object with name \"%s\"\n", objectName.c_str());
    return nullptr;
  }
  auto *object = static_cast<GeomObject *>(found);
  auto leaves = std::make_unique<Leaves>(this);
  if (object->m_Meshes.empty()) {
    CLog::Print("Error while initializing leaves. Leaves object contain 0 meshes. \n");
    CLog::Print("Error while adding leaves. Failed to init leaves based on object \"%s\"\n", objectName.c_str());
    return nullptr;
  }
  leaves->m_Object = object;
  leaves->m_Scene = m_Scene;
  leaves->m_ObjectName = object->m_Name;
  leaves->m_Enabled = true;
  leaves->m_Running = true;
  // Both failure paths return before this point, so a failed call leaves the object in the scene.
  m_Scene->RemoveObject(object);
  leaves->m_StartRequested = true;
  m_Leaves.push_back(std::move(leaves));
  return m_Leaves.back().get();
}

// Writes to the leaves held at the time of the call, so call it after AddLeaves.
void LeavesManager::SetFog(const LeavesFog &fog) {
  m_Fog = fog;
  for (const auto &leaves : m_Leaves) {
    GeomObject *object = leaves->m_Object;
    if (!object) continue;
    object->m_FogEnableSet = true;
    object->m_FogEnable = fog.mode != 0;
    object->m_FogDensitySet = true;
    // Copies the bytes as they are, without a numeric conversion.
    std::memcpy(&object->m_FogDensity, &fog.density, sizeof object->m_FogDensity);
    object->m_FogColourSet = true;
    object->m_FogColour = fog.colour;
  }
}
