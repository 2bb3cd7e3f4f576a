/*
 * Draws one mesh of an object together with its debug output. RenderPart first drops meshes that
 * are hidden, culled, outside the frustum or occluded, and only then pushes the device states, so
 * that each early return leaves the state stack balanced. Inside the push and pop it applies the
 * object's state overrides, switches off lights that should not affect the object, draws, and
 * switches the lights on again. The set of switched-off lights carries that information from
 * SelectLights back to RenderPart.
 */
#include <algorithm>

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/GeometryLinks.h"

void GeomObject::RenderPart(IDirect3DDevice9 *device, uint32_t meshIndex) {
  CRenderDevice *rd = CRenderDevice::Instance();
  // An object without meshes, a hidden one or an occluder draws no geometry, but its debug output
  // still appears when flags are set.
  if (m_Meshes.empty() || !m_Visible || m_IsOccluder) {
    if (m_DebugFlags != 0) {
      rd->PushStates();
      rd->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
      DrawDebug(meshIndex);
      rd->PopStates();
    }
    return;
  }
  if (meshIndex >= m_Meshes.size()) return;
  // The static octree found the object outside the view.
  if (m_Culled && m_CullingAllowed) return;

  rd->m_CurrentRenderObject = this;
  rd->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
  Mesh &mesh = *m_Meshes[meshIndex];
  if (mesh.m_FrustumTestEnabled) {
    mesh.UpdateFrustumVisibility();
    if (!mesh.m_InFrustum) return;
    // The occlusion update is reached only by meshes that passed the frustum test.
    mesh.UpdateOcclusion(device);
    if (mesh.m_Occluded) return;
  }

  rd->PushStates();
  ApplyRenderStates(rd);
  // A set, because a light can be both excluded and out of range and must be restored only once.
  std::set<Light *> switchedOff;
  SelectLights(switchedOff);
  mesh.Render(device);
  if (m_DebugFlags != 0) DrawDebug(meshIndex);
  for (Light *light : switchedOff) {
    const int index = light->m_DeviceIndex;
    // Lights turned off meanwhile, without a device slot or already enabled again are left alone.
    // The flag and the counter change only after the device accepts the call, so both stay in step
    // with it.
    if (!light->m_On || index < 0 || index >= 8 || rd->m_Lights[index].enabled) continue;
    if (rd->m_Device && SUCCEEDED(rd->m_Device->LightEnable(static_cast<DWORD>(index), TRUE))) {
      rd->m_Lights[index].enabled = 1;
      ++rd->m_EnabledLightCount;
    }
  }
  rd->PopStates();
}

// Depth writing is set for each object; the other states are written only when the object
// overrides them, and otherwise keep the value the caller set.
void GeomObject::ApplyRenderStates(CRenderDevice *renderDevice) {
  renderDevice->SetRenderState(D3DRS_ZWRITEENABLE, m_ZWriteEnable);
  if (m_AmbientOverride) renderDevice->SetRenderState(D3DRS_AMBIENT, m_AmbientColour);
  if (m_SrcBlendSet) renderDevice->SetRenderState(D3DRS_SRCBLEND, m_SrcBlend);
  if (m_DestBlendSet) renderDevice->SetRenderState(D3DRS_DESTBLEND, m_DestBlend);
  if (m_FogColourSet) renderDevice->SetRenderState(D3DRS_FOGCOLOR, m_FogColour);
  if (m_FogEnableSet) renderDevice->SetRenderState(D3DRS_FOGENABLE, m_FogEnable ? TRUE : FALSE);
  if (m_AlphaBlendSet) renderDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, m_AlphaBlend ? TRUE : FALSE);
  if (m_FogDensitySet) renderDevice->SetRenderState(D3DRS_FOGDENSITY, m_FogDensity);
}

// The light is recorded even if it has no slot in 0 to 7 or the device call fails; the flag and
// counter change only on success.
void GeomObject::SwitchLightOff(Light *light, std::set<Light *> &switchedOff) {
  CRenderDevice *rd = CRenderDevice::Instance();
  const int index = light->m_DeviceIndex;
  if (index >= 0 && index < 8 && rd->m_Lights[index].enabled && rd->m_Device &&
      SUCCEEDED(rd->m_Device->LightEnable(static_cast<DWORD>(index), FALSE))) {
    rd->m_Lights[index].enabled = 0;
    --rd->m_EnabledLightCount;
  }
  switchedOff.insert(light);
}

// Excluded lights go off in any case. The range test after them runs only if no mesh of the object
// has a material without advanced lighting, and it looks at all meshes, not just the one being
// drawn.
void GeomObject::SelectLights(std::set<Light *> &switchedOff) {
  if (m_HasExcludedLights)
    for (Light *light : m_ExcludedLights)
      if (light && light->m_On) SwitchLightOff(light, switchedOff);

  for (const auto &mesh : m_Meshes)
    if (mesh->m_Material && !mesh->m_Links->UsesAdvancedLighting(mesh->m_Material)) return;

  LightManager *manager = CRenderDevice::Instance()->m_LightManager;
  if (!manager) return;
  D3DXMATRIX inverse;
  // A world matrix that cannot be inverted leaves the remaining lights on.
  if (!D3DXMatrixInverse(&inverse, nullptr, &m_WorldMatrix)) return;
  for (Light *light : manager->m_Lights) {
    if (!light || !light->m_On) continue;
    const D3DXVECTOR3 p = *light->GetPosition();
    // A second point, one range away along world z, is transformed with the light to measure the
    // range in local units. With a uniform scale of 2, a range of 10 becomes 5 and range2 is 25.
    const D3DXVECTOR3 reach = p + D3DXVECTOR3(0, 0, light->m_RecordRange);
    D3DXVECTOR3 local, localReach;
    D3DXVec3TransformCoord(&local, &p, &inverse);
    D3DXVec3TransformCoord(&localReach, &reach, &inverse);
    const D3DXVECTOR3 r = localReach - local;
    const float range2 = D3DXVec3LengthSq(&r);
    float d2 = 0.0f;
    const float point[3] = {local.x, local.y, local.z};
    const float lo[3] = {m_LocalBoundsMin.x, m_LocalBoundsMin.y, m_LocalBoundsMin.z};
    const float hi[3] = {m_LocalBoundsMax.x, m_LocalBoundsMax.y, m_LocalBoundsMax.z};
    // Sums the squared distance to the local box over the axes; a light inside the box gets 0. A
    // light 4 units outside on one axis gets 16, which a range2 of 25 still covers.
    for (int axis = 0; axis < 3; ++axis) {
      if (point[axis] < lo[axis]) d2 += (point[axis] - lo[axis]) * (point[axis] - lo[axis]);
      else if (point[axis] > hi[axis]) d2 += (point[axis] - hi[axis]) * (point[axis] - hi[axis]);
    }
    if (range2 < d2) SwitchLightOff(light, switchedOff);
  }
}

void GeomObject::DrawDebug(uint32_t meshIndex) {
  const D3DXVECTOR3 position = *GetPosition();
  if (m_DebugFlags & ObjectDebugAxes) {
    D3DXMATRIX rotation = m_WorldMatrix;
    rotation._41 = rotation._42 = rotation._43 = 0.0f;
    const D3DXVECTOR3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const D3DCOLOR colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 3; ++i) {
      D3DXVECTOR3 axis, unit;
      D3DXVec3TransformCoord(&axis, &axes[i], &rotation);
      D3DXVec3Normalize(&unit, &axis);
      m_Links->DebugLine(position, position + unit * 30.0f, colours[i]);
    }
  }
  if ((m_DebugFlags & ObjectDebugName) && meshIndex == 0) {
    D3DXVECTOR3 screen;
    DXUtil::ProjectToScreen(&screen, position);
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    // The zero size makes the bounds test below fail when there is no device to fill it in.
    D3DVIEWPORT9 viewport{0, 0, 0, 0, 0.0f, 1.0f};
    if (IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device) device->GetViewport(&viewport);
    static const float white[4] = {1, 1, 1, 1};
    if (x >= 0 && y >= 0 && x < static_cast<int>(viewport.Width) && y < static_cast<int>(viewport.Height) &&
        screen.z > 0.0f)
      m_Links->DebugText(x, y, m_Name, white);
  }
  // Printed whenever any debug flag is set, whichever flag it is.
  m_Links->DebugConsoleLine("Enabled lights:");
  if (LightManager *manager = CRenderDevice::Instance()->m_LightManager)
    for (Light *light : manager->m_AppliedLights)
      if (light) m_Links->DebugConsoleLine("\t" + light->m_Name);
}
