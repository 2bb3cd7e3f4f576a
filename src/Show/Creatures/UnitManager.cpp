/*
 * Finds the creatures in the scene by object names, builds a unit for each, then seats, shows and
 * animates them. Init adds the units before binding the tuning, because the binding walks the
 * finished list. Update enforces fixed seats before it steps the animations, while PlaceUnit picks
 * a seat for a camera; both go through MoveTo and Show. The use counts kept in the seats spread a
 * unit over its places.
 */
#include "Show/Creatures/UnitManager.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"
#include "Show/Creatures/BellyAnimation.h"
#include "Show/Creatures/EarAnimation.h"
#include "Show/Creatures/EyelidAnimation.h"
#include "Show/Creatures/ModifierLink.h"
#include "Show/Creatures/OwlIdleAnimation.h"
#include "Show/Creatures/TailAnimation.h"

namespace GlenUnits {

namespace {

GeomObject *FindGeomObject(Scene &scene, const std::string &name) {
  // The type given to the lookup is what this downcast rests on; a null result stays null.
  return static_cast<GeomObject *>(scene.FindObject(name, Object::TypeGeomObject));
}

// Skinning on the graphics card for every mesh of the body. Its bounds do not follow the bones, so it is
// not tested against the view frustum either.
void PrepareSkinning(GeomObject &body) {
  for (const TRefPtr<Mesh> &mesh : body.m_Meshes) {
    if (!mesh) continue;
    mesh->m_Skinned = true;
    // A mesh that already has its bone buffer keeps it, and its bind matrices are not marked for
    // computing again.
    if (!mesh->m_SkinWeights.empty() && !mesh->m_BoneInfoBuffer) {
      mesh->CreateBoneInfoBuffer();
      mesh->m_BindMatricesComputed = false;
    }
    mesh->m_FrustumTestEnabled = false;
  }
  body.ClearAmbientOverride(true);
  for (const TRefPtr<Mesh> &mesh : body.m_Meshes) {
    if (!mesh || !mesh->m_Material) continue;
    mesh->m_Material->effect.pattern = "DiffuseSkin";
    mesh->m_Material->dirty = true;
  }
}

}  // namespace

std::string TrimWhitespace(const std::string &text) {
  static const char *const blanks = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  // For two blanks, "Owl" and one more blank, first is 2 and the last non-blank is 4, so the
  // length is 3. Text of blanks alone has returned above, before this subtraction.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void UnitManager::Init(Scene &scene, TuningControl &tuning) {
  // The order fixes the indices in the list: Owl is 0 and Cat is 1, but Cat becomes 0 when Owl is
  // left out.
  AddUnit(scene, "Owl");
  AddUnit(scene, "Cat");
  BindTuning(tuning);
  LoadAllowedPositions(scene);
}

bool UnitManager::AddUnit(Scene &scene, const std::string &name) {
  Unit unit;
  unit.name = name;
  unit.rootObject = FindGeomObject(scene, name + "_dummy");
  unit.armature = FindGeomObject(scene, name + "_armature");
  unit.mesh = FindGeomObject(scene, name + "_mesh");
  // The whole name must fit: "Owl_position_dummy_3" is a seat, "Owl_position_dummy_3b" is not. The
  // unit's name enters the pattern unescaped, so characters special to a regex would act as such.
  const std::regex seatName(name + "_position_dummy_[0-9]+", std::regex::ECMAScript);
  for (const auto &[objectName, object] : scene.m_Objects)
    if (object && object->GetType() == Object::TypeGeomObject && std::regex_match(objectName, seatName))
      unit.positions.push_back(Seat{object, 0});

  // Every absence is gathered before returning, so that one log line names them all.
  std::string missing;
  auto note = [&missing](bool absent, const std::string &what) {
    if (!absent) return;
    if (!missing.empty()) missing += ", ";
    missing += what;
  };
  note(!unit.rootObject, "\"" + name + "_dummy\"");
  note(!unit.armature, "\"" + name + "_armature\"");
  note(!unit.mesh, "\"" + name + "_mesh\"");
  note(unit.positions.empty(), "seats \"" + name + "_position_dummy_<number>\"");
  if (!missing.empty()) {
    CLog::Print("Unit \"%s\" is left out: the scene has no %s\n", name.c_str(), missing.c_str());
    return false;
  }

  // Changes to the scene start only here, after the check, so a unit that is left out has altered
  // nothing.
  PrepareSkinning(*unit.mesh);

  // The marker is optional: without it the head modifier stays null, and BindTuning skips it.
  if (GeomObject *marker = FindGeomObject(scene, name + "_viewdirection_dummy")) {
    unit.headModifier = std::make_shared<CameraAwareTargetedHeadRotationModifier>(marker);
    if (marker->m_Parent) CModifierLink::Attach(*marker->m_Parent, unit.headModifier);
  }

  unit.animations.push_back(std::make_shared<EyelidAnimation>());
  unit.animations.push_back(std::make_shared<OwlIdleAnimation>());
  if (name == "Cat") {
    unit.animations.push_back(std::make_shared<EarAnimation>(true));
    unit.animations.push_back(std::make_shared<EarAnimation>(false));
    unit.animations.push_back(std::make_shared<BellyAnimation>());
    unit.animations.push_back(std::make_shared<TailAnimation>());
  }
  for (const std::shared_ptr<Animation> &animation : unit.animations) animation->Attach(unit.armature);

  // The move hands over the shared pointers, so the animations keep their addresses when the list
  // grows; the units themselves do not.
  units.push_back(std::move(unit));
  return true;
}

void UnitManager::BindTuning(TuningControl &tuning) {
  for (Unit &unit : units) {
    for (const TRefPtr<Mesh> &mesh : unit.mesh->m_Meshes) {
      Material *material = mesh ? mesh->m_Material : nullptr;
      if (!material) continue;
      // The callback asks the material for its technique anew instead of keeping this pointer.
      if (Technique *technique = material->Rebuild())
        technique->BindTuning([material] { return material->GetTechnique(); }, tuning,
                              "Materials." + unit.name + ".");
    }
    // The units share one head rotation setting, while animations are tuned per unit, as in
    // "Units.Cat.Animations.Tail.AngleMax".
    if (unit.headModifier) unit.headModifier->BindTuning(tuning, "Units.HeadRotation");
    for (const std::shared_ptr<Animation> &animation : unit.animations)
      animation->BindTuning(tuning, "Units." + unit.name + ".Animations");
  }
}

void UnitManager::Update() {
  const bool anyFixed =
      std::any_of(units.begin(), units.end(), [](const Unit &unit) { return unit.fixedPosition > 0; });
  if (anyFixed) {
    for (Unit &unit : units) {
      // One fixed unit puts the whole list into this mode: a unit with no fixed seat, or a number
      // past its last seat, is hidden.
      if (unit.fixedPosition < 1 || static_cast<std::size_t>(unit.fixedPosition) > unit.positions.size()) {
        Show(unit, false);
        continue;
      }
      // PlaceUnit reorders the seats by use, so a fixed number is looked up in a copy sorted by
      // name, where it keeps its meaning.
      std::vector<Seat> byName = unit.positions;
      std::sort(byName.begin(), byName.end(),
                [](const Seat &a, const Seat &b) { return a.marker->m_Name < b.marker->m_Name; });
      MoveTo(unit, *byName[static_cast<std::size_t>(unit.fixedPosition - 1)].marker);
      Show(unit, true);
    }
  }
  for (Unit &unit : units)
    for (const std::shared_ptr<Animation> &animation : unit.animations) animation->Update();
}

bool UnitManager::PlaceUnit(Unit &unit, Object *camera) {
  std::vector<Seat *> candidates;
  for (Seat &seat : unit.positions)
    if (IsPositionAllowed(camera, seat.marker)) candidates.push_back(&seat);
  if (candidates.empty()) return false;

  // Candidates keep the seats' ascending order of use, so the least used form a run at the front.
  // Counts of 1, 1 and 2 give a run of 2, and the random pick is between those two.
  std::size_t leastUsed = 0;
  while (leastUsed < candidates.size() && candidates[leastUsed]->useCount <= candidates[0]->useCount) ++leastUsed;
  Seat &chosen = leastUsed == 1 ? *candidates[0] : *candidates[static_cast<std::size_t>(std::rand()) % leastUsed];
  ++chosen.useCount;
  MoveTo(unit, *chosen.marker);
  Show(unit, true);
  unit.currentPosition = chosen.marker;
  // Restores the order the next call's run depends on. It has to come last, because the chosen
  // reference and the candidates point into this vector and would then name other seats.
  std::sort(unit.positions.begin(), unit.positions.end(),
            [](const Seat &a, const Seat &b) { return a.useCount < b.useCount; });
  return true;
}

void UnitManager::MoveTo(Unit &unit, Object &marker) {
  unit.rootObject->m_LocalMatrix = marker.m_WorldMatrix;
  if (unit.rootObject->m_Static) unit.rootObject->MakeDynamic();
}

void UnitManager::Show(Unit &unit, bool visible) {
  unit.rootObject->m_Visible = visible;
  for (Object *child : unit.rootObject->m_Children)
    if (child->GetType() == Object::TypeGeomObject) static_cast<GeomObject *>(child)->SetVisible(visible, true);
}

void UnitManager::SetCurrentCamera(Object *camera) {
  currentCamera = camera;
  SetCreatureCamera(camera);
}

}  // namespace GlenUnits
