// The pond's water-depth pass: its target, the "WaterDepth" effect and its variables, the clip plane and the
// loop over the objects below the water.
#include <d3dx9.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Water/WaterfallPond.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "PerfEvent.h"

namespace {

IDirect3DTexture9 *FirstTexture(const Map &map) { return map.m_Textures.empty() ? nullptr : map.m_Textures.front(); }

// What the depth shader tests alpha with: the diffuse-alpha map, else the alpha map, else the diffuse map.
IDirect3DTexture9 *DepthTextureOf(const Material *material) {
  if (!material) return nullptr;
  if (IDirect3DTexture9 *t = FirstTexture(material->effect.diffuseAlphaMap)) return t;
  if (IDirect3DTexture9 *t = FirstTexture(material->effect.alphaMap)) return t;
  return FirstTexture(material->effect.diffuseMap);
}

}  // namespace

HRESULT CWaterfallPond::CreateDepthTarget() {
  if (!m_WaterDepth) return E_FAIL;
  FetchRenderDevice();
  const HRESULT hr = m_DepthTarget.Init(m_RenderDevice->m_Device, true, m_DepthWidth, m_DepthHeight, D3DFMT_R16F,
                                        nullptr);
  if (FAILED(hr)) m_WaterDepth = false;
  return hr;
}

void CWaterfallPond::BindDepthEffect() {
  Effect *effect = EffectManager::Instance(Storage::CMainStorage::Instance())->GetEffect("WaterDepth");
  if (!effect) {
    CLog::Print("ERROR: Can't find WaterDepth effect\n");
    m_WaterDepth = false;
    return;
  }
  m_DepthEffect = *effect;
  m_DepthTable = m_DepthEffect.FindValidTechnique();
  BindDepthVariables();
}

void CWaterfallPond::BindDepthVariables() {
  if (!m_WaterDepth) return;
  m_DepthBindings.clear();
  m_DepthBindings.push_back({"ViewProjectionMatrix", nullptr, false, [this](EffectVariable &v) {
                               D3DXMATRIX transposed;
                               D3DXMatrixTranspose(&transposed, &m_DepthViewProjection);
                               v.SetMatrix(transposed);
                             }});
  m_DepthBindings.push_back({"EyePosition", nullptr, false, [](EffectVariable &v) {
                               Camera *camera = Camera::GetLastAppliedCamera();
                               const D3DXVECTOR3 *eye = camera ? camera->GetPosition() : nullptr;
                               v.SetFloat4(eye ? D3DXVECTOR4(eye->x, eye->y, eye->z, 0) : D3DXVECTOR4(0, 0, 0, 0));
                             }});
  m_DepthBindings.push_back(
      {"DepthFactor", nullptr, false, [this](EffectVariable &v) { v.SetFloat4(D3DXVECTOR4(m_DepthFactor, 0, 0, 0)); }});
  m_DepthBindings.push_back({"ClipPlane", nullptr, false, [this](EffectVariable &v) {
                               v.SetFloat4(D3DXVECTOR4(m_ClipPlane[0], m_ClipPlane[1], m_ClipPlane[2], m_ClipPlane[3]));
                             }});
  m_WorldMatrixVariable =
      m_DepthTable.IsVariableUsed("WorldMatrix") ? m_DepthTable.GetVariable("WorldMatrix") : nullptr;
  m_DiffuseVariable = m_DepthTable.IsVariableUsed("Diffuse") ? m_DepthTable.GetVariable("Diffuse") : nullptr;
  if (m_DepthTable.IsVariableUsed("WaterPosition")) {
    const D3DXVECTOR3 &p = m_Surface.GetPosition();
    m_DepthTable.GetVariable("WaterPosition")->SetFloat4(D3DXVECTOR4(p.x, p.y, p.z, 0));
  } else {
    CLog::Print("Error: Can't find variable \"%s\" in effect \"%s\"\n", "WaterPosition",
                m_DepthEffect.GetName().c_str());
  }
}

void CWaterfallPond::ApplyDepthBindings() {
  if (!m_WaterDepth) return;
  for (DepthBinding &binding : m_DepthBindings) {
    if (!binding.resolved) {
      if (m_DepthTable.IsVariableUsed(binding.name)) binding.variable = m_DepthTable.GetVariable(binding.name);
      binding.resolved = true;
    }
    if (binding.variable) binding.fill(*binding.variable);
  }
}

void CWaterfallPond::UpdateClipPlane() {
  const D3DXVECTOR3 point(m_WaterPosition.x, m_WaterPosition.y, m_WaterPosition.z + m_ClipPlaneShift);
  const D3DXVECTOR3 normal(0, 0, -1);
  D3DXPLANE plane;
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  D3DXPlaneNormalize(&plane, &plane);
  m_ClipPlane[0] = plane.a;
  m_ClipPlane[1] = plane.b;
  m_ClipPlane[2] = plane.c;
  m_ClipPlane[3] = plane.d;
}

void CWaterfallPond::RenderWaterDepth() {
  if (!m_WaterDepth || FAILED(m_DepthTarget.Begin(false))) return;
  FetchRenderDevice();
  m_RenderDevice->PushStates();
  DrawDepthObjects();
  m_RenderDevice->PopStates();
  m_DepthTarget.End();
}

void CWaterfallPond::DrawDepthObjects() {
  PerfEvent marker(L"Render_water_depth_texture");
  IDirect3DDevice9 *device = m_RenderDevice->m_Device;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
  UpdateClipPlane();
  ApplyDepthBindings();
  for (GeomObject *object : m_DepthObjects) {
    if (!object) continue;
    for (size_t i = 0; i < object->m_Meshes.size(); ++i) {
      Mesh &mesh = *object->m_Meshes[i];
      if (m_WorldMatrixVariable) {
        D3DXMATRIX transposed;
        D3DXMatrixTranspose(&transposed, &object->m_WorldMatrix);
        m_WorldMatrixVariable->SetMatrix(transposed);
      }
      if (m_DiffuseVariable) m_DiffuseVariable->SetTexture(DepthTextureOf(mesh.m_Material));
      // The depth effect's shaders and states only: one draw per pass.
      mesh.m_OwnMaterial = false;
      mesh.m_FixedFunctionSetup = false;
      for (size_t j = 0; j < m_DepthTable.GetPassCount(); ++j) {
        m_DepthTable.ApplyPass(static_cast<int>(j));
        object->RenderPart(device, static_cast<uint32_t>(i));
        ++m_DepthDrawCount;
      }
      mesh.m_OwnMaterial = true;
      mesh.m_FixedFunctionSetup = true;
    }
  }
}
