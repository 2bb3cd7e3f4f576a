// The scene's light groups with their tuning, flicker and drift, and the bump-mapped objects that the show
// draws itself with the eight nearest lights that reach them.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>
#include <utility>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/StringsFile.h"
#include "Engine/Utils/ImprovedNoise.h"
#include "Show/Scene/Fernmoor.h"
#include "Show/Scene/SceneQuery.h"
#include "Show/Scene/TuningValues.h"

namespace {

// Speeds and ranges at or below the smallest float step count as none.
constexpr float kNegligible = 1.1920929e-7f;
// The most lights that may be on for one bump object.
constexpr std::size_t kBumpLights = 8;

// The length must be that of the word. Names of five characters or fewer are refused at once,
// which suits the two six-letter words used here.
bool NameBeginsWith(const std::string &name, const char *word, std::size_t length) {
  return name.size() > 5 && name.compare(0, length, word) == 0;
}

}  // namespace

// Works in two passes. The first sorts the lights by group name and binds each light's own values;
// the second binds what a group shares, once its record exists.
void Fernmoor::InitLightGroups() {
  if (m_pMainScene == nullptr) return;
  TuningControl &tuning = m_Tuning;
  std::map<std::string, std::vector<Light *>> groups;
  for (Light *light : m_pMainScene->m_Lights) {
    const std::string name = LightTuningName(light->m_Name);
    // The scene loader's own handlers of this light give way to the group's.
    tuning.RemoveBindings("Scene\\." + EscapeRegex(name) + "\\..*");
    if (name == "Sun") m_pSunLight = light;
    const std::string group = LightGroupName(name);
    groups[group].push_back(light);

    const std::string p = "Light." + group + ".";
    // The default of -1 means unlimited: a negative range becomes the largest float. A group that
    // is not enabled gets range 0, which RenderBumpObjects takes as no light at all.
    SetTuningDefault(tuning, p + "Range", -1.0f);
    SetTuningDefault(tuning, p + "Enabled", 1.0f);
    tuning.Bind(p + "Range", p + "Enabled", [light](float range, float enabled) {
      if (enabled > 0.5f)
        light->m_Light.Range = range >= 0.0f ? range : std::numeric_limits<float>::max();
      else
        light->m_Light.Range = 0.0f;
    });
    SetTuningDefault(tuning, p + "AttenConst", 1.0f);
    // Direct3D divides the light by c + l*d + q*d*d at distance d. With c at 1 and the others at 0
    // it does not weaken with distance.
    tuning.Bind(p + "AttenConst", p + "AttenLinear", p + "AttenQuad", [light](float c, float l, float q) {
      light->m_Light.Attenuation0 = c;
      light->m_Light.Attenuation1 = l;
      light->m_Light.Attenuation2 = q;
    });
    SetTuningDefault(tuning, p + "Color.R", light->m_Light.Diffuse.r);
    SetTuningDefault(tuning, p + "Color.G", light->m_Light.Diffuse.g);
    SetTuningDefault(tuning, p + "Color.B", light->m_Light.Diffuse.b);
    SetTuningDefault(tuning, p + "Power", 1.0f);
    // Specular keeps the colour without the power, because UpdateLightGroups multiplies it anew
    // each frame. Storing the scaled colour there would apply the power twice.
    tuning.Bind(p + "Color.R", p + "Color.G", p + "Color.B", p + "Power", [light](float r, float g, float b, float power) {
      light->m_Light.Diffuse = D3DCOLORVALUE{r * power, g * power, b * power, 1.0f};
      light->m_Light.Specular = D3DCOLORVALUE{r, g, b, 1.0f};
    });
  }

  // Records may already exist, so the new ones start at this index. Both loops walk the same
  // sorted map, which keeps record and group name in step.
  const std::size_t first = m_LightGroups.size();
  for (auto &[group, lights] : groups) {
    LightGroup &record = m_LightGroups.emplace_back();
    record.lights = lights;
  }
  std::size_t index = first;
  for (auto &[group, lights] : groups) {
    const std::string p = "Light." + group + ".";
    const std::size_t i = index++;
    tuning.Bind(p + "Power", [this, i](float power) { m_LightGroups[i].power = power; });
    tuning.Bind(p + "Noise.CoordScale", p + "Noise.PowerRange", p + "Noise.Speed",
                [this, i](float scale, float range, float speed) {
                  LightGroup &record = m_LightGroups[i];
                  record.coordScale = scale;
                  record.powerRange = range;
                  record.timer.SetSpeed(speed);
                });
    CNoiseCoord &drift = m_LightGroups[i].drift;
    // Gives each group its own place in the noise, so that groups do not drift alike. With rand()
    // between 0 and 32767 the offsets run from -1000 to about 1000.
    for (int axis = 2; axis >= 0; --axis)
      drift.m_StartOffsets[axis] = static_cast<float>(std::rand()) * 0.061037019f - 1000.0f;
    const std::string t = p + "Noise.Translation.";
    // The handlers find the record by its index, which stays valid when the array grows.
    tuning.Bind(t + "Freq.x", t + "Freq.y", t + "Freq.z",
                [this, i](float x, float y, float z) { SetNoiseSpeeds(m_LightGroups[i].drift, x, y, z); });
    tuning.Bind(t + "Strength.x", t + "Strength.y", t + "Strength.z",
                [this, i](float x, float y, float z) { SetNoiseStrengths(m_LightGroups[i].drift, x, y, z); });
    tuning.Bind(t + "CoordScale.x", t + "CoordScale.y", t + "CoordScale.z",
                [this, i](float x, float y, float z) { SetNoiseCoordScales(m_LightGroups[i].drift, x, y, z); });
  }
}

// Updates the flicker and then the drift of each light. A light without a parent can flicker but
// does not drift.
void Fernmoor::UpdateLightGroups() {
  for (LightGroup &group : m_LightGroups) {
    const float t = static_cast<float>(group.timer.GetTime());
    // At zero speed the diffuse colour is not touched and stays as the tuning handler left it.
    const bool flickers = group.timer.GetSpeed() > kNegligible;
    for (Light *light : group.lights) {
      if (flickers) {
        const D3DXVECTOR3 p = *light->GetPosition();
        // Time moves the sample along z and the light's position shifts it, so lights of one group
        // flicker out of step unless coordScale is 0.
        const float n = Noise3D(group.coordScale * p.x, group.coordScale * p.y, group.coordScale * p.z + t);
        // With power 1, range 0.5 and a noise value of 0.4 this gives 1.2, so a raw red of 0.5
        // becomes 0.6.
        const float e = n * group.powerRange + group.power;
        const D3DCOLORVALUE &raw = light->m_Light.Specular;
        light->m_Light.Diffuse = D3DCOLORVALUE{e * raw.r, e * raw.g, e * raw.b, e * raw.a};
      }
      if (light->m_Parent == nullptr) continue;
      // The light follows its parent only while it is on: it is on for the move.
      const bool wasOn = light->m_On;
      light->m_On = true;
      light->UpdateTransform(light->m_Parent->m_WorldMatrix);
      // Read again after the move: the drift starts from where the parent puts the light, not from
      // the position used for the flicker.
      const D3DXVECTOR3 p = *light->GetPosition();
      group.drift.m_Position[0] = p.x;
      group.drift.m_Position[1] = p.y;
      group.drift.m_Position[2] = p.z;
      group.drift.Apply(*light);
      if (!wasOn) light->m_On = false;
    }
  }
}

// Finds the objects with a bump map and takes them out of both the render list and the blended
// list, so that only RenderBumpObjects draws them. The blended list must already be filled.
void Fernmoor::InitBumpObjects() {
  if (m_pMainScene == nullptr) return;
  Scene &scene = *m_pMainScene;
  ForEachGeomObject(scene, [this](GeomObject *object) {
    for (const auto &mesh : object->m_Meshes)
      if (mesh->m_Material != nullptr && mesh->m_Material->effect.IsLoaded(MaterialEffect::RowBump)) {
        m_BumpObjects.push_back(object);
        // One bump-mapped mesh is enough; returning here keeps an object with several from being
        // listed, and drawn, more than once.
        return;
      }
  });
  for (GeomObject *object : m_BumpObjects) {
    scene.m_RenderList.RemoveObject(*object);
    m_BlendedObjects.erase(std::remove(m_BlendedObjects.begin(), m_BlendedObjects.end(), object),
                           m_BlendedObjects.end());
  }

  ForEachListedGeomObject(scene, "Candle_objects.txt", [this](GeomObject *object) { m_CandleObjects.insert(object); });
}

// Chooses the lights afresh for each visible object, applies them and draws all its parts. The
// choice lives in m_On, which is shared by the whole scene.
void Fernmoor::RenderBumpObjects() {
  if (m_pMainScene == nullptr || m_pMainScene->m_LightList == nullptr) return;
  LightManager &lightList = *m_pMainScene->m_LightList;
  IDirect3DDevice9 *device = GetDevice();
  std::vector<std::pair<Light *, float>> selection;
  for (GeomObject *object : m_BumpObjects) {
    if (!object->IsVisible()) continue;
    const D3DXVECTOR3 p = *object->GetPosition();
    const bool bottle = NameBeginsWith(object->m_Name, "Bottle", 6);
    const bool candleObject = m_CandleObjects.count(object) != 0;
    selection.clear();
    for (Light *light : lightList.m_Lights) {
      // Each light is switched off first, so that nothing chosen for the previous object carries
      // over.
      light->m_On = false;
      const bool candleLight = NameBeginsWith(light->m_Name, "Candle", 6);
      // Candle objects are lit only by candle lights and other objects never by them. Bottles also
      // do without the sun.
      const bool eligible = candleObject == candleLight && (!bottle || light != m_pSunLight);
      const float range = light->m_Light.Range;
      // Written as a negated comparison so that a range that is not a number is refused too.
      if (!eligible || !(range >= kNegligible)) continue;
      float d2 = 0.0f;
      // The sun keeps distance 0, so it passes the range test and sorts to the front wherever the
      // object stands.
      if (light != m_pSunLight) {
        const D3DXVECTOR3 d = *light->GetPosition() - p;
        d2 = D3DXVec3LengthSq(&d);
      }
      // Squares are compared to save the root. With range 100, a light 60 away on two axes gives
      // 7200 against 10000 and counts; one 80 away on both gives 12800 and does not. An unlimited
      // range squares to more than any float and still passes.
      if (d2 <= range * range) selection.emplace_back(light, d2);
    }
    std::sort(selection.begin(), selection.end(),
              [](const auto &a, const auto &b) { return a.second < b.second; });
    // Past the eighth nearest the lights stay off; with fewer than eight, all of them are used.
    for (std::size_t i = 0; i < selection.size(); ++i) selection[i].first->m_On = i < kBumpLights;
    lightList.ApplyLights();
    if (device != nullptr)
      for (uint32_t part = 0; part < object->m_Meshes.size(); ++part) object->RenderPart(device, part);
  }
  // Leaves no light marked as on for whatever is drawn next, even when no bump object was visible.
  for (Light *light : lightList.m_Lights) light->m_On = false;
}

void Fernmoor::InitBumpInformation() {
  if (m_pMainScene == nullptr) return;
  ForEachGeomObject(*m_pMainScene, [](GeomObject *object) {
    for (const auto &mesh : object->m_Meshes) {
      // Either kind of tangent stream is enough, so meshes that already have one are left as they
      // are.
      if (mesh->m_TangentStream || mesh->m_SmoothedTangentStream) continue;
      Material *material = mesh->m_Material;
      if (material == nullptr) continue;
      // A changed material is rebuilt before it is asked about tangents, so that the answer fits
      // the effect chosen by the earlier steps.
      if (material->dirty) material->Rebuild();
      if (material->NeedsTangents()) mesh->EnsureTangents();
    }
  });
}
