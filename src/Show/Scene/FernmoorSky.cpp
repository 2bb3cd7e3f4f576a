// The sky: the skybox scene's pieces, the sky gradient and the moon drawn first as far objects, without fog or
// depth writes, with a projection that keeps them just short of the far plane; the moon's glow drawn alone.
#include "Show/Scene/Fernmoor.h"

#include <d3dx9math.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log.h"
#include "Show/Scene/SceneSetters.h"
#include "Show/Scene/TuningValues.h"

namespace {

// Passes over empty mesh slots and meshes without a material. A material shared by several meshes
// is visited once for each of them, so the visitor must bear repetition.
void ForEachMaterial(GeomObject *object, const std::function<void(Material &)> &visit) {
  for (auto &mesh : object->m_Meshes)
    if (mesh && mesh->m_Material != nullptr) visit(*mesh->m_Material);
}

// Changes the material itself, so every other mesh that shares it gets the effect as well. The
// pattern has to be set before Rebuild. The frustum test is switched off even for meshes that have
// no material.
void UseEffect(GeomObject *object, const char *pattern) {
  for (auto &mesh : object->m_Meshes) {
    if (!mesh) continue;
    if (mesh->m_Material != nullptr) {
      mesh->m_Material->effect.pattern = pattern;
      mesh->m_Material->Rebuild();
    }
    mesh->m_FrustumTestEnabled = false;
  }
}

// Null when the object has no meshes, when its first slot is empty or when that mesh has no
// material.
Material *FirstMaterial(GeomObject *object) {
  return object->m_Meshes.empty() || !object->m_Meshes[0] ? nullptr : object->m_Meshes[0]->m_Material;
}

// The projection whose depth output stays just short of the far plane.
D3DXMATRIX DepthClampedProjection(const D3DXMATRIX &projection) {
  D3DXMATRIX clamped = projection;
  clamped._33 = 0.0f;
  clamped._43 = 0.99999899f;
  return clamped;
}

}  // namespace

void Fernmoor::InitSkybox() {
  // The sky's textures load with one mip level and at full size, whatever the application chose for the rest.
  TextureMipLevels &levels = GetTextureMipLevels();
  // A copy, not a reference: the levels are global and are overwritten for the load, then put back
  // from here. The size modifier is treated the same way, and both are restored even when there is
  // no sky scene.
  const TextureMipLevels saved = levels;
  levels.diffuse = levels.light = levels.diffuseAlpha = levels.alpha = 1;
  Map::CTextureSizeModifier *modifier = Map::GetTextureSizeModifier();
  Map::SetTextureSizeModifier(nullptr);
  if (m_pSkyScene) m_pSkyScene->LoadSceneFile("Skybox.sss", this);
  CLog::Print("Loading Skybox.sss\n");
  levels = saved;
  Map::SetTextureSizeModifier(modifier);

  if (m_pSkyScene) {
    static const std::regex pieces("Skybox.*", std::regex::ECMAScript);
    ForEachNamedGeometry(*m_pSkyScene, pieces, [this](GeomObject *piece) {
      m_FarObjects.AddObject(*piece);
      // The piece moves from its own scene's render list to the far list, which RenderFarObjects
      // draws.
      m_pSkyScene->m_RenderList.RemoveObject(*piece);
      piece->m_ZWriteEnable = 0;
      piece->m_FogDensitySet = true;
      piece->m_FogDensity = 0;
      ForEachMaterial(piece, [](Material &material) {
        // Clamping keeps texture filtering at a face's border from blending in the opposite edge,
        // which would show as seams between the pieces.
        material.effect.diffuseMap.m_AddressU = D3DTADDRESS_CLAMP;
        material.effect.diffuseMap.m_AddressV = D3DTADDRESS_CLAMP;
        material.effect.diffuseMap.m_Changed = true;
        material.effect.pattern = "Skybox";
        material.Rebuild();
      });
    });
  }

  if (m_pMainScene != nullptr)
    if (GeomObject *gradient = FindGeometry(*m_pMainScene, "Sky_gradient_01")) {
      gradient->m_ZWriteEnable = 0;
      m_pMainScene->m_RenderList.RemoveObject(*gradient);
      m_FarObjects.AddObject(*gradient);
      // The gradient has to leave the blended list too, or RenderScene would draw it a second time
      // after the water. This works only if that list has been filled before InitSkybox runs.
      std::erase(m_BlendedObjects, gradient);
    }

  if (m_pSkyScene)
    if (GeomObject *moon = FindGeometry(*m_pSkyScene, "Moon_01")) {
      // Ordinary transparency: the moon covers what is behind it in proportion to its alpha.
      moon->m_AlphaBlendSet = true;
      moon->m_AlphaBlend = true;
      moon->m_SrcBlendSet = true;
      moon->m_SrcBlend = D3DBLEND_SRCALPHA;
      moon->m_DestBlendSet = true;
      moon->m_DestBlend = D3DBLEND_INVSRCALPHA;
      moon->m_FogDensitySet = true;
      moon->m_FogDensity = 0;
      ForEachMaterial(moon, [](Material &material) { material.alphaRef = 0; });
      moon->m_ZWriteEnable = 0;
      UseEffect(moon, "Basic.*");
      m_FarObjects.AddObject(*moon);
    }

  GeomObject *glow = m_pMainScene != nullptr ? FindGeometry(*m_pMainScene, "Moon_glow_01") : nullptr;
  // Everything below belongs to the glow, so without that object none of the Moon.Glow values are
  // bound.
  if (glow == nullptr) return;
  glow->m_SrcBlendSet = true;
  glow->m_SrcBlend = D3DBLEND_SRCALPHA;
  glow->m_DestBlendSet = true;
  // A destination factor of one makes the glow additive: it can brighten what is already drawn but
  // never darken it.
  glow->m_DestBlend = D3DBLEND_ONE;
  UseEffect(glow, "Basic.*");
  glow->m_AlphaBlendSet = true;
  glow->m_AlphaBlend = true;
  if (Material *material = FirstMaterial(glow)) material->effect.diffuseAlphaMap.SetAlpha(255);

  SetTuningDefault(m_Tuning, "Moon.Glow.scale", 10.0f);
  // The scale replaces the whole local matrix instead of multiplying it, so repeated changes do
  // not build up.
  m_Tuning.Bind("Moon.Glow.scale", [glow](float scale) {
    D3DXMatrixScaling(&glow->m_LocalMatrix, scale, scale, scale);
    glow->Unfreeze();
  });
  SetTuningDefault(m_Tuning, "Moon.Glow.alpha", 0.14f);
  // Expects 0 to 1. The default 0.14 gives 35.7, cut to 35; a value above 1 would wrap round in
  // the 8-bit cast, as 1.1 gives 280 and ends as 24.
  m_Tuning.Bind("Moon.Glow.alpha", [glow](float alpha) {
    if (Material *material = FirstMaterial(glow))
      material->effect.diffuseAlphaMap.SetAlpha(static_cast<uint8_t>(static_cast<int>(alpha * 255.0f)));
  });
  // No defaults are set for the colour, unlike the scale and the alpha.
  m_Tuning.Bind("Moon.Glow.color.r", "Moon.Glow.color.g", "Moon.Glow.color.b", [glow](float r, float g, float b) {
    glow->m_AmbientOverride = true;
    glow->m_AmbientColour = PackColourRounding(r, g, b);
  });
}

void Fernmoor::BindFogController() { m_FogController.Init(m_Tuning, "Fog.Controller", ""); }

// Draws a queue through the active camera with an altered projection, and does nothing without a
// camera. The fog state is restored by PopStates, the projection explicitly.
void Fernmoor::RenderWithFarProjection(RenderQueue &list) {
  Camera *camera = m_pMainScene != nullptr ? m_pMainScene->GetActiveCamera() : nullptr;
  if (camera == nullptr) return;
  CRenderDevice *device = CRenderDevice::Instance();
  device->PushStates();
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // The camera is applied before the altered projection is set, so that its own transforms do not
  // replace it.
  camera->Apply(m_pMainScene->m_RenderContext);
  const D3DXMATRIX projection = camera->m_Projection;
  const D3DXMATRIX clamped = DepthClampedProjection(projection);
  device->SetTransform(D3DTS_PROJECTION, &clamped);
  list.Render();
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->PopStates();
}

void Fernmoor::RenderFarObjects() { RenderWithFarProjection(m_FarObjects); }

// Looks the glow up by name each frame and draws its first mesh only, after the rest of the frame.
void Fernmoor::RenderMoonGlow() {
  GeomObject *glow = m_pMainScene != nullptr ? FindGeometry(*m_pMainScene, "Moon_glow_01") : nullptr;
  IDirect3DDevice9 *d3d = GetDevice();
  if (glow == nullptr || d3d == nullptr || glow->m_Meshes.empty()) return;
  CRenderDevice *device = CRenderDevice::Instance();
  device->PushStates();
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // With the depth test off, nothing drawn earlier can hide the glow.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Taken from the device, not from the camera, so whatever projection was in force is the one put
  // back.
  const D3DXMATRIX previous = device->m_Projection;
  const D3DXMATRIX clamped = DepthClampedProjection(previous);
  device->SetTransform(D3DTS_PROJECTION, &clamped);
  // The glow is visible only around its own draw and is hidden again straight after it.
  glow->SetVisible(true, true);
  glow->RenderPart(d3d, 0);
  glow->SetVisible(false, true);
  device->SetTransform(D3DTS_PROJECTION, &previous);
  device->PopStates();
}
