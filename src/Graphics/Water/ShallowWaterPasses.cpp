// The shallow water's frame: reflection and refraction drawn into their targets, the mixer's upkeep, and the
// surface drawn by the pond.
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Water/ShallowWater.h"
#include "Engine/Scene/Camera.h"
#include "PerfEvent.h"

#include <cstring>

namespace {

// A null material counts as having no alpha.
bool HasAlphaFeature(const Material *material) {
  return material && (material->effect.IsLoaded(MaterialEffect::RowAlpha) ||
                      material->effect.IsLoaded(MaterialEffect::RowDiffuseAlpha));
}

// Transparency is worked out afresh from the new material and copied to the matching part. The
// remembered technique is dropped so that one picked for the previous material isn't reused.
void GiveMaterial(GeomObject *object, size_t part, Material *material) {
  Mesh &mesh = *object->m_Meshes[part];
  mesh.m_Material = material;
  mesh.m_Transparent = HasAlphaFeature(material);
  mesh.m_LastTechnique = nullptr;
  // The parts list may be shorter than the mesh list or hold null entries.
  if (part < object->m_Parts.size() && object->m_Parts[part]) object->m_Parts[part]->m_Transparent = mesh.m_Transparent;
}

}  // namespace

// Appends a shift and then a scale to the projection, so that the water's part of the screen fills
// the whole target. A shift of 0.5 and a scale of 2 take x from -1..0 through -0.5..0.5 to -1..1.
// The caller must put the saved matrix back and apply the camera again.
void ShallowWater::ReplaceProjection(Camera *camera, bool reflection, D3DXMATRIX *saved) {
  *saved = camera->m_Projection;
  const D3DXVECTOR4 &scale = m_Pond.m_ProjectionScale;
  const D3DXVECTOR4 &shift = m_Pond.m_ProjectionShift;
  D3DXMATRIX s, t, pt;
  D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
  D3DXMatrixTranslation(&t, shift.x, reflection ? shift.y : -shift.y, 0.0f);
  D3DXMatrixMultiply(&pt, saved, &t);
  D3DXMatrixMultiply(&camera->m_Projection, &pt, &s);
  camera->Apply(nullptr);
}

void ShallowWater::RenderTextures(Camera *camera) {
  CRenderDevice *rd = CRenderDevice::Instance();
  if (m_Mode != 0 && camera && rd->m_Device) {
    m_Pond.m_Camera = camera;
    D3DVIEWPORT9 viewport{};
    rd->m_Device->GetViewport(&viewport);
    if (m_UseTextureSpaceOptimization && m_WaterObject && viewport.Width && viewport.Height) {
      const CameraFrame frame = camera->GetFrame();
      float minX = 0, minY = 0, maxX = 0, maxY = 0;
      m_WaterObject->GetScreenRect(&frame, minX, minY, maxX, maxY);
      const float w = static_cast<float>(viewport.Width), h = static_cast<float>(viewport.Height);
      // The rectangle is widened by 4% of the viewport on each side. In a viewport 1000 wide,
      // edges at 40 and 460 become 0 and 0.5, which gives a scale of 1 / 0.5 = 2 and a shift of 1
      // - 0 - 0.5 = 0.5.
      const float left = minX / w - 0.04f, right = maxX / w + 0.04f;
      const float top = minY / h - 0.04f, bottom = maxY / h + 0.04f;
      // Keeps the divisions below away from zero; an inverted rectangle leaves the pond's previous
      // scale and shift in force.
      if (right > left && bottom > top) {
        m_Pond.SetProjectionScale(1.0f / (right - left), 1.0f / (bottom - top), 1, 1);
        m_Pond.SetProjectionShift(1.0f - left - right, 1.0f - (top + bottom));
      }
    }
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rd->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    if (m_ReflectionTarget.IsValid()) RenderReflection(camera);
    if (m_RefractionTarget.IsValid()) RenderRefraction(camera);
  }
  // The mixer doesn't depend on the mode, so the mixed diffuse texture keeps moving even when the
  // mode is 0.
  if (m_MixedDiffuse && m_Mixer && rd->m_Device) {
    IDirect3DTexture9 *current = m_MixedDiffuse->GetTexture();
    if (current && m_Mixer->GetTarget() != current) {
      m_Mixer->SetTarget(current);
      // The diffuse map is emptied first so that it holds the new target alone and not the
      // replaced texture as well.
      if (m_DiffuseMap) {
        m_DiffuseMap->m_Textures.clear();
        m_DiffuseMap->m_Changed = true;
        m_DiffuseMap->AddTexture(current);
      }
    }
    m_Mixer->Mix(rd->m_Device);
  }
  // The scene's own water geometry is hidden because RenderWater draws the surface through the
  // pond. This comes last, after the screen rectangle has been taken and both textures are drawn.
  if (m_Mode != 0 && m_WaterObject) {
    m_WaterObject->m_Visible = false;
    for (Object *child : m_WaterObject->m_Children)
      if (child->GetType() == Object::TypeGeomObject) static_cast<GeomObject *>(child)->SetVisible(false, true);
  }
}

void ShallowWater::RenderReflection(Camera *camera) {
  PerfEvent marker(L"Render_water_reflection_texture");
  // Nothing has been pushed or changed yet, so a failed start can simply return.
  if (FAILED(m_ReflectionTarget.Begin(true))) return;
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->PushStates();
  // The mirror must be in place before ReplaceProjection, which applies the camera.
  D3DXMatrixReflect(&camera->m_Mirror, &m_MirrorPlane);
  camera->m_Mirrored = true;
  rd->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  rd->m_Device->SetClipPlane(0, reinterpret_cast<const float *>(&m_ReflectionClipPlane));
  // Direct3D 9 reads clip planes in world space for fixed-function drawing but in clip space under
  // a vertex shader, so the world-space plane is also left with the render device and marked
  // stale.
  for (int i = 0; i < 4; ++i) rd->m_WorldClipPlane[i] = reinterpret_cast<const float *>(&m_ReflectionClipPlane)[i];
  rd->m_ClipPlaneStale = true;
  D3DXMATRIX saved;
  ReplaceProjection(camera, true, &saved);
  if (m_ReflectionFog) {
    rd->SetRenderState(D3DRS_FOGENABLE, TRUE);
    rd->SetRenderState(D3DRS_FOGCOLOR, PackColour(m_ReflectionFogColour));
    // Render states are DWORDs, so the float's bits are passed unchanged: 0.5 goes in as
    // 0x3F000000, where a plain conversion would give 0.
    const float density = m_ReflectionFogDensity;
    DWORD bits = 0;
    static_assert(sizeof bits == sizeof density);
    std::memcpy(&bits, &density, sizeof bits);
    rd->SetRenderState(D3DRS_FOGDENSITY, bits);
  }
  for (auto &callback : m_BeforeReflection) callback();
  // Meshes with a clone wear it for this pass only. The saved list must be at least as long as the
  // clone list, since it is written by the same index.
  for (ReflectedObject &record : m_ReflectionSwaps)
    for (size_t i = 0; i < record.clones.size() && i < record.object->m_Meshes.size(); ++i) {
      if (!record.clones[i]) continue;
      record.saved[i] = record.object->m_Meshes[i]->m_Material;
      GiveMaterial(record.object, i, record.clones[i]);
    }
  m_ReflectionQueue.Render();
  for (ReflectedObject &record : m_ReflectionSwaps)
    for (size_t i = 0; i < record.saved.size() && i < record.object->m_Meshes.size(); ++i)
      if (record.clones[i] && record.saved[i]) GiveMaterial(record.object, i, record.saved[i]);
  // These callbacks see the original materials again, but the target and the mirrored camera are
  // still active.
  for (auto &callback : m_AfterReflection) callback();
  m_ReflectionTarget.End();
  rd->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  // The camera's fields are not render states, so they are put back by hand before the camera is
  // applied.
  camera->m_Projection = saved;
  camera->m_Mirrored = false;
  camera->Apply(nullptr);
  rd->PopStates();
}

// Unlike the reflection, this pass has no mirror and draws its objects directly, mesh by mesh,
// instead of through a queue.
void ShallowWater::RenderRefraction(Camera *camera) {
  PerfEvent marker(L"Render_water_refraction_texture");
  if (FAILED(m_RefractionTarget.Begin(true))) return;
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->PushStates();
  D3DXMATRIX saved;
  ReplaceProjection(camera, false, &saved);
  rd->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  rd->m_Device->SetClipPlane(0, reinterpret_cast<const float *>(&m_RefractionClipPlane));
  for (int i = 0; i < 4; ++i) rd->m_WorldClipPlane[i] = reinterpret_cast<const float *>(&m_RefractionClipPlane)[i];
  rd->m_ClipPlaneStale = true;
  for (ReflectedObject &record : m_RefractionList) {
    GeomObject *object = record.object;
    if (!object->IsVisible()) continue;
    for (size_t i = 0; i < object->m_Meshes.size(); ++i) {
      Mesh &mesh = *object->m_Meshes[i];
      // Both faces are drawn during this pass; the mesh's own cull mode returns right after its
      // draw.
      const DWORD cull = mesh.m_CullMode;
      mesh.m_CullMode = D3DCULL_NONE;
      Material *own = mesh.m_Material;
      // The clone is swapped in without GiveMaterial, so the mesh's transparency flag and
      // remembered technique stay as they were.
      if (i < record.clones.size() && record.clones[i]) mesh.m_Material = record.clones[i];
      object->RenderPart(rd->m_Device, static_cast<uint32_t>(i));
      mesh.m_Material = own;
      mesh.m_CullMode = cull;
    }
  }
  m_RefractionTarget.End();
  rd->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  camera->m_Projection = saved;
  camera->Apply(nullptr);
  rd->PopStates();
}

// Call after RenderTextures in the same frame, because the pond samples the two targets filled
// there.
void ShallowWater::RenderWater() {
  if (m_Mode == 0) return;
  m_Pond.SetPlanarSpecular(nullptr);
  IDirect3DTexture9 *reflection = m_ReflectionTarget.GetTexture();
  if (m_ReflectionBlur) {
    m_ReflectionBlur->SetSource(reflection);
    // The target can be the same texture object as last frame with new contents, so the blur is
    // invalidated explicitly.
    m_ReflectionBlur->Invalidate();
    PerfEvent marker(L"Blur_water_reflection");
    m_ReflectionTexture = m_ReflectionBlur->GetBlurredTexture();
  } else {
    m_ReflectionTexture = reflection;
  }
  m_Pond.SetReflectionTexture(m_ReflectionTexture);
  m_Pond.SetRefractionTexture(m_RefractionTarget.GetTexture());
  PerfEvent marker(L"Render_water");
  m_Pond.Render();
}
