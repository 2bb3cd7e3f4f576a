/*
 * Dims halos by the angle between their actual up axis and the one their parent would give them.
 * AddObjects fills the named groups, BindAngles ties their angles to the tuning, and UpdateFade
 * turns each angle into a grey through Level. Add the groups before calling BindAngles, which
 * covers only those that exist by then. Members are plain pointers into the scene, so its objects
 * must outlive the calls to UpdateFade.
 */
#include "Show/Scene/HaloGroups.h"

#include <cmath>
#include <regex>

#include <d3dx9math.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Scene/SceneSetters.h"
#include "Show/Scene/TuningValues.h"

namespace {

constexpr float kRadiansToDegrees = 57.2957764f;
constexpr float kPi = 3.1415927f;

D3DXVECTOR3 Normalised(const D3DXVECTOR4 &v) {
  D3DXVECTOR3 n(v.x, v.y, v.z);
  D3DXVec3Normalize(&n, &n);
  return n;
}

}  // namespace

void HaloGroups::AddObjects(const std::string &groupName, Scene &scene, const std::string &pattern) {
  // A repeated call appends to the same group, so an object matched twice is listed twice.
  Group &group = m_Groups[groupName];
  const std::regex expression(pattern, std::regex::ECMAScript);
  for (auto &[name, object] : scene.m_Objects) {
    if (object == nullptr || object->GetType() != Object::TypeGeomObject || !std::regex_match(name, expression))
      continue;
    Object *parent = object->m_Parent;
    GeomObject *parentGeometry =
        parent != nullptr && parent->GetType() == Object::TypeGeomObject ? static_cast<GeomObject *>(parent) : nullptr;
    group.members.emplace_back(static_cast<GeomObject *>(object), parentGeometry);
  }
}

void HaloGroups::BindAngles(TuningControl &tuning, const std::string &prefix) {
  for (auto &[name, group] : m_Groups) {
    const std::string base = prefix + "." + name + ".";
    SetTuningDefault(tuning, base + "StartDisappearAngle", group.startAngle * kRadiansToDegrees);
    SetTuningDefault(tuning, base + "EndDisappearAngle", group.endAngle * kRadiansToDegrees);
    // Map nodes stay in place when other groups are added, so this pointer remains good for later
    // callbacks as long as the group is not erased.
    Group *target = &group;
    tuning.Bind(base + "StartDisappearAngle", base + "EndDisappearAngle", [target](float start, float end) {
      target->startAngle = start * kDegreesToRadians;
      target->endAngle = end * kDegreesToRadians;
    });
  }
}

// With angles from 0 to pi/2, an angle of pi/4 gives f = 0.5 and 0.5 * 255 + 0.5 = 128. Equal
// angles would divide by zero; UpdateFade skips such groups.
unsigned HaloGroups::Level(float angle, float startAngle, float endAngle) {
  float f = (angle - startAngle) / (endAngle - startAngle);
  if (f < 0.0f) f = 0.0f;
  if (f > 1.0f) return 0;
  const float rest = 1.0f - f;
  if (rest >= 1.0f) return 255;
  if (rest > 0.0f) return static_cast<unsigned>(rest * 255.0f + 0.5f);
  return 0;
}

void HaloGroups::UpdateFade() {
  // With w at 0 the matrices' translation drops out and only direction counts.
  const D3DXVECTOR4 up(0, 1, 0, 0);
  for (auto &[name, group] : m_Groups) {
    // acos gives at most pi, so a start angle from there on could never dim anything; the group's
    // colours are left untouched.
    if (group.startAngle >= kPi || group.endAngle <= group.startAngle) continue;
    for (auto &[halo, parent] : group.members) {
      if (parent == nullptr) continue;
      // Where the halo would stand if it simply followed its parent. Its own world matrix may have
      // been turned away from this.
      const D3DXMATRIX given = halo->m_LocalMatrix * parent->m_WorldMatrix;
      D3DXVECTOR4 a, b;
      D3DXVec4Transform(&a, &up, &halo->m_WorldMatrix);
      D3DXVec4Transform(&b, &up, &given);
      const D3DXVECTOR3 na = Normalised(a), nb = Normalised(b);
      float cosine = D3DXVec3Dot(&na, &nb);
      // Rounding can push a unit dot product just past 1, where acos has no answer.
      cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
      const unsigned level = Level(std::acos(cosine), group.startAngle, group.endAngle);
      halo->m_AmbientOverride = true;
      // Opaque alpha with the level in all three colour channels: 128 becomes 0xFF808080.
      halo->m_AmbientColour = 0xFF000000u + level * 0x10000u + level * 0x100u + level;
    }
  }
}
