/*
 * Sets up a water surface in one of two ways, chosen by m_Mode. A non-zero mode creates
 * refraction, reflection and depth targets, with an optional blur of the reflection, and hands the
 * textures to m_Pond. Mode 0, also the fallback when the targets cannot be created, instead
 * replaces the object's diffuse texture with one that a TextureMixer writes. Init takes these
 * steps in order and binds tuning values to the parts it built, so those parts must outlive the
 * callbacks. Scene objects are registered separately for reflection and refraction.
 */
#include "Engine/Graphics/Water/ShallowWater.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"

namespace {

// The map features a reflection's plain copy of a material does without; the alpha ones stay.
constexpr int kReflectionDroppedRows[] = {MaterialEffect::RowBump, MaterialEffect::RowEnvironment,
                                          MaterialEffect::RowEnvironmentAlpha, MaterialEffect::RowProjection,
                                          MaterialEffect::RowSpecular};

IDirect3DTexture9 *FirstTexture(const Map &map) { return map.m_Textures.empty() ? nullptr : map.m_Textures.front(); }

// The diffuse texture of the object's first part and the map that holds it.
IDirect3DTexture9 *DiffuseOf(GeomObject *object, Map **map) {
  // Cleared first, so that every failing return leaves the caller with a null map.
  if (map) *map = nullptr;
  if (!object || object->m_Meshes.empty() || !object->m_Meshes[0] || !object->m_Meshes[0]->m_Material) return nullptr;
  MaterialEffect &effect = object->m_Meshes[0]->m_Material->effect;
  if (IDirect3DTexture9 *t = FirstTexture(effect.diffuseMap)) {
    if (map) *map = &effect.diffuseMap;
    return t;
  }
  // The plain diffuse map wins; the alpha variant is tried only when that one has no texture.
  if (IDirect3DTexture9 *t = FirstTexture(effect.diffuseAlphaMap)) {
    if (map) *map = &effect.diffuseAlphaMap;
    return t;
  }
  return nullptr;
}

void Hide(GeomObject *object) { object->SetVisible(false, true); }

}  // namespace

// Prepares simpler copies of an object's materials without touching the object. saved and clones
// run parallel to its meshes, and an entry stays null where the material has none of the dropped
// features. The clones are raw pointers that ShallowWater's destructor deletes.
ReflectedObject::ReflectedObject(GeomObject *o) : object(o) {
  const size_t parts = o ? o->m_Meshes.size() : 0;
  saved.assign(parts, nullptr);
  clones.assign(parts, nullptr);
  for (size_t i = 0; i < parts; ++i) {
    Material *material = o->m_Meshes[i] ? o->m_Meshes[i]->m_Material : nullptr;
    if (!material) continue;
    bool any = false;
    for (int row : kReflectionDroppedRows) any = any || material->effect.IsLoaded(row);
    if (!any) continue;
    auto *clone = new Material(*material, material->name + "_clone");
    for (int row : kReflectionDroppedRows) {
      // The features are switched off in the clone's own table, so the original material keeps
      // them for the normal view.
      MapSlot &slot = clone->effect.mapTable[static_cast<size_t>(row)];
      if (slot.loaded) {
        slot.loaded = false;
        clone->dirty = true;
      }
    }
    clone->effect.pattern = "Basic.*";
    clone->dirty = true;
    clones[i] = clone;
    saved[i] = material;
  }
}

ShallowWater::ShallowWater() = default;

// Both lists hold records with clones of their own. Null entries are harmless to delete.
ShallowWater::~ShallowWater() {
  for (auto *list : {&m_ReflectionSwaps, &m_RefractionList})
    for (ReflectedObject &record : *list)
      for (Material *clone : record.clones) delete clone;
}

// Takes x, y, z as red, green and blue and w as alpha. Channels are clamped to 0..1 and rounded,
// so 0.5 becomes 128.
D3DCOLOR ShallowWater::PackColour(const D3DXVECTOR4 &c) {
  auto channel = [](float x) -> DWORD {
    if (x >= 1.0f) return 255;
    if (x <= 0.0f) return 0;
    return static_cast<DWORD>(x * 255.0f + 0.5f);
  };
  return D3DCOLOR_ARGB(channel(c.w), channel(c.x), channel(c.y), channel(c.z));
}

// Derives three horizontal planes from the water's height. At height 10 with a shift of 0.5 the
// mirror plane lies at 10, the reflection plane faces up from 9.5 and the refraction plane faces
// down from 10.5, so the two kept sides overlap around the surface. Without an object or a
// position the old planes remain.
void ShallowWater::UpdateClipPlanes() {
  if (!m_WaterObject) return;
  const D3DXVECTOR3 *p = m_WaterObject->GetPosition();
  if (!p) return;
  const D3DXVECTOR3 up(0, 0, 1), down(0, 0, -1);
  D3DXPlaneFromPointNormal(&m_MirrorPlane, p, &up);
  const D3DXVECTOR3 below(p->x, p->y, p->z - m_ClipPlaneShift), above(p->x, p->y, p->z + m_ClipPlaneShift);
  D3DXPlaneFromPointNormal(&m_ReflectionClipPlane, &below, &up);
  D3DXPlaneFromPointNormal(&m_RefractionClipPlane, &above, &down);
}

void ShallowWater::SetClipPlaneShift(float shift) {
  m_ClipPlaneShift = shift;
  UpdateClipPlanes();
}

void ShallowWater::SetUseTextureSpaceOptimization(bool on) {
  m_UseTextureSpaceOptimization = on;
  // Switching off must undo the scale and shift in the pond, or the last projection would stay in
  // effect. Switching on changes just the flag.
  if (!on) {
    m_Pond.SetProjectionScale(1, 1, 1, 1);
    m_Pond.SetProjectionShift(0, 0);
  }
}

// The queue receives the object in any case. A swap record is kept if the object has meshes, even
// when none of them needed a clone.
void ShallowWater::AddReflectedObject(GeomObject *object) {
  if (!object) return;
  m_ReflectionQueue.AddObject(*object);
  ReflectedObject record(object);
  if (!record.saved.empty()) m_ReflectionSwaps.push_back(std::move(record));
}

void ShallowWater::AddRefractedObject(GeomObject *object) {
  if (!object) return;
  m_RefractionList.emplace_back(object);
  // The pond needs the same object for its depth pass, so the two lists grow together.
  m_Pond.m_DepthObjects.push_back(object);
}

void ShallowWater::ReleaseTargets() {
  m_RefractionTarget.ReleaseResources();
  m_ReflectionTarget.ReleaseResources();
}

// Either all targets exist afterwards or the refraction and reflection ones are released again, so
// a caller may retry or fall back after a failure.
HRESULT ShallowWater::CreateTargets() {
  m_Pond.m_DepthWidth = static_cast<UINT>(m_DepthWidth);
  m_Pond.m_DepthHeight = static_cast<UINT>(m_DepthHeight);
  HRESULT hr = m_RefractionTarget.Init(m_Device, true, static_cast<UINT>(m_RefractionWidth),
                                       static_cast<UINT>(m_RefractionHeight), D3DFMT_A8R8G8B8, nullptr);
  if (FAILED(hr)) return hr;
  hr = m_ReflectionTarget.Init(m_Device, true, static_cast<UINT>(m_ReflectionWidth),
                               static_cast<UINT>(m_ReflectionHeight), D3DFMT_A8R8G8B8, nullptr);
  if (FAILED(hr)) {
    m_RefractionTarget.ReleaseResources();
    return hr;
  }
  hr = m_Pond.CreateDepthTarget();
  if (FAILED(hr)) ReleaseTargets();
  return hr;
}

// Whether a blur exists is decided once, from the strength read here; the callbacks below adjust
// an existing blur but do not create one. s is "." or ".Low.", giving keys such as
// Water.ReflectionTexture.Smooth.Low.TotalBlur.
void ShallowWater::SetupReflectionBlur(TuningControl &tuning, const std::string &s) {
  const std::string r = "Water.ReflectionTexture.";
  const bool advanced = *tuning.GetValuePtr(r + "Smooth.UseAdvancedSettings", 0.0f) > 0.5f;
  const float strength = *tuning.GetValuePtr(r + "Smooth" + s + (advanced ? "IterNum" : "TotalBlur"), 0.0f);
  if (strength > 0.0f) {
    const int size = static_cast<int>(*tuning.GetValuePtr(r + "Smooth" + s + "Size", 512.0f));
    // The blur targets are square. A size of 0 makes the blur adopt the dimensions of the
    // reflection target.
    m_ReflectionBlur = std::make_unique<CRandomBlur>(m_Device, m_ReflectionTarget.GetTexture(), size, size, true);
    // The callbacks keep this raw pointer, so m_ReflectionBlur must not be replaced while they can
    // still run.
    CRandomBlur *blur = m_ReflectionBlur.get();
    tuning.GetValuePtr(r + "Smooth.ModulateFactor", 1.0f);
    tuning.Bind(r + "Smooth.ModulateFactor", [blur](float v) { blur->SetGain(v); });
    if (advanced) {
      // Iterations are the passes, steps the taps of a pass, the displacement its radius.
      tuning.Bind(r + "Smooth" + s + "IterNum", r + "Smooth" + s + "StepNum", r + "Smooth" + s + "Disp",
                  [blur](float passes, float taps, float radius) {
                    blur->SetParameters(static_cast<int>(passes), static_cast<int>(taps), radius);
                  });
    } else {
      tuning.GetValuePtr(r + "Smooth" + s + "TotalBlur", 30.0f);
      tuning.Bind(r + "Smooth" + s + "TotalBlur", [blur](float v) { blur->ApplyLevel(static_cast<int>(v)); });
    }
    tuning.GetValuePtr(r + "Smooth" + s + "BlurDisplacementAspect", 1.0f);
    tuning.Bind(r + "Smooth" + s + "BlurDisplacementAspect", [blur](float v) { blur->SetHorizontalScale(v); });
  }
  // Bound outside the condition, as the reflection is cleared to this colour with or without a
  // blur.
  tuning.Bind(r + "BackgroundColor.r", r + "BackgroundColor.g", r + "BackgroundColor.b",
              [this](float cr, float cg, float cb) { m_ReflectionTarget.SetClearColor(D3DXCOLOR(cr, cg, cb, 1.0f)); });
}

void ShallowWater::Init(TuningControl &tuning) {
  m_Device = CRenderDevice::Instance()->m_Device;
  if (m_Mode != 0) {
    if (m_WaterObject) {
      // The surface is created first because the pond's position, and then its clip plane, are
      // taken from it.
      m_Pond.m_Surface.Create(*m_WaterObject);
      m_Pond.m_WaterPosition = m_Pond.m_Surface.GetPosition();
      m_Pond.UpdateClipPlane();
    }
    // Mode 2 reads the "Hi" settings; any other non-zero mode reads the "Low" ones.
    const std::string q = m_Mode == 2 ? "Hi" : "Low";
    const std::string s = m_Mode == 2 ? "." : ".Low.";
    m_RefractionWidth = static_cast<int>(*tuning.GetValuePtr("Water.RefractionTexture." + q + ".Width", 512.0f));
    m_RefractionHeight = static_cast<int>(*tuning.GetValuePtr("Water.RefractionTexture." + q + ".Height", 512.0f));
    m_ReflectionWidth = static_cast<int>(*tuning.GetValuePtr("Water.ReflectionTexture." + q + ".Width", 512.0f));
    m_ReflectionHeight = static_cast<int>(*tuning.GetValuePtr("Water.ReflectionTexture." + q + ".Height", 512.0f));
    m_DepthWidth = static_cast<int>(*tuning.GetValuePtr("Water.DepthTexture." + q + ".Width", 512.0f));
    m_DepthHeight = static_cast<int>(*tuning.GetValuePtr("Water.DepthTexture." + q + ".Height", 512.0f));
    if (m_BumpTexture) m_Pond.SetBumpTexture(m_BumpTexture);
    HRESULT hr = CreateTargets();
    if (FAILED(hr) && m_Mode == 2) {
      m_Pond.m_WaterDepth = true;
      hr = CreateTargets();
    }
    // From here on the water is treated as mode 0, so the second half of Init takes the mixed
    // diffuse path.
    if (FAILED(hr)) m_Mode = 0;
    if (m_ReflectionTarget.IsValid()) SetupReflectionBlur(tuning, s);
  }
  if (m_Mode != 0) {
    // Only one of the two water objects should show. If both pointers name the same object it must
    // stay visible, hence the comparison; mode 0 does the reverse further down.
    if (m_DiffuseWaterObject && m_DiffuseWaterObject != m_WaterObject) Hide(m_DiffuseWaterObject);
    // GetBlurredTexture draws, and Direct3D 9 accepts draw calls only inside a scene.
    if (m_Device && SUCCEEDED(m_Device->BeginScene())) {
      m_ReflectionTexture = m_ReflectionBlur ? m_ReflectionBlur->GetBlurredTexture() : m_ReflectionTarget.GetTexture();
      m_Device->EndScene();
    }
    m_Pond.SetPlanarSpecular(nullptr);
    IDirect3DTexture9 *diffuse = nullptr;
    if (m_WaterObject) {
      diffuse = DiffuseOf(m_WaterObject, nullptr);
    } else {
      CLog::Print("Failed to setup diffuse texture to water: Can't find water object!\n");
    }
    m_Pond.SetDiffuseTexture(diffuse);
    m_Pond.SetRefractionTexture(m_RefractionTarget.GetTexture());
    m_Pond.SetEnvironmentTexture(m_EnvironmentTexture);
    m_Pond.SetReflectionTexture(m_ReflectionTexture);
    tuning.Bind("Water.ClipPlaneShift", [this](float v) { SetClipPlaneShift(v); });
    tuning.GetValuePtr("Water.UseTextureSpaceOptimization", 0.0f);
    tuning.Bind("Water.UseTextureSpaceOptimization", [this](float v) { SetUseTextureSpaceOptimization(v != 0.0f); });
    const float simple = *tuning.GetValuePtr("Water.UseSimpleDiffuseWater", 0.0f);
    // Water depth stays on only if the depth target was really created.
    m_Pond.m_WaterDepth = m_Pond.m_WaterDepth && m_Pond.m_DepthTarget.IsValid();
    m_Pond.m_Refraction = true;
    m_Pond.m_SimpleDiffuse = simple > 0.5f;
    m_Pond.m_LowQuality = m_Mode == 1;
    m_Pond.SetupTuning("Water", &tuning, false);
    return;
  }
  if (m_WaterObject && m_DiffuseWaterObject != m_WaterObject) Hide(m_WaterObject);
  SetupMixedDiffuse(tuning);
}

// Swaps the object's diffuse texture for one of the same size that the mixer fills. The map is
// changed only after the new texture exists, so each early return leaves the object with its own
// diffuse.
void ShallowWater::SetupMixedDiffuse(TuningControl &tuning) {
  if (!m_DiffuseWaterObject) {
    CLog::Print("Failed to setup diffuse texture to water: Can't find water object!\n");
    return;
  }
  Map *map = nullptr;
  IDirect3DTexture9 *diffuse = DiffuseOf(m_DiffuseWaterObject, &map);
  if (!diffuse) return;
  D3DSURFACE_DESC desc{};
  if (FAILED(diffuse->GetLevelDesc(0, &desc))) return;
  m_MixedDiffuse = TRefPtr<CManagedTexture>(new CManagedTexture(desc.Width, desc.Height, D3DFMT_X8R8G8B8));
  IDirect3DTexture9 *mixed = m_MixedDiffuse->GetTexture();
  if (!mixed) {
    m_MixedDiffuse = TRefPtr<CManagedTexture>();
    return;
  }
  m_DiffuseMap = map;
  // Both inputs are the same texture; the two move speeds make its layers slide over each other.
  m_Mixer = std::make_unique<TextureMixer>(diffuse, diffuse, mixed);
  const std::string x = "Water.TextureMixer.";
  tuning.GetValuePtr(x + "MixMode", 0.0f);
  tuning.GetValuePtr(x + "MoveSpeed1.X", 0.003f);
  tuning.GetValuePtr(x + "MoveSpeed1.Y", -0.04f);
  tuning.GetValuePtr(x + "MoveSpeed2.X", -0.02f);
  tuning.GetValuePtr(x + "MoveSpeed2.Y", -0.03f);
  TextureMixer *mixer = m_Mixer.get();
  // Converting a negative float to unsigned is undefined, so such values become mode 0. Fractions
  // are dropped: 2.7 selects mode 2.
  tuning.Bind(x + "MixMode", [mixer](float v) { mixer->SetMode(v > 0.0f ? static_cast<unsigned>(v) : 0u); });
  tuning.Bind(x + "MoveSpeed1.X", x + "MoveSpeed1.Y", [mixer](float a, float b) { mixer->SetMoveSpeed1({a, b}); });
  tuning.Bind(x + "MoveSpeed2.X", x + "MoveSpeed2.Y", [mixer](float a, float b) { mixer->SetMoveSpeed2({a, b}); });
  map->m_Textures.clear();
  map->m_Changed = true;
  map->AddTexture(mixed);
  tuning.GetValuePtr(x + "Alpha", 1.0f);
  tuning.Bind(x + "Alpha", [map](float v) {
    // Alpha applies only if the map is a DiffuseMap; other map types are left alone. The value is
    // clamped before the cast and then truncated, so 0.5 gives 127.
    if (auto *diffuseMap = dynamic_cast<DiffuseMap *>(map)) {
      const float scaled = v * 255.0f;
      diffuseMap->SetAlpha(static_cast<uint8_t>(scaled <= 0.0f ? 0.0f : scaled >= 255.0f ? 255.0f : scaled));
    }
  });
}
