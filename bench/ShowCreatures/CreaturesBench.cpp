// A frame of animating the owl and the cat of the generated pack: the per-frame step of the units, the
// hierarchy update that runs their head modifiers and bone animations, and the frame drawn with skinning.

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "../Support/StandInDevice.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Show/Creatures/HeadRotationModifier.h"
#include "Show/Creatures/UnitManager.h"

namespace {

// The pack loaded, both units set up with the player's default tuning and seated, on the test clock.
struct Creatures {
  Creatures() {
    SetTimerMode(TIMER_MODE_TEST);
    disk.SetDirectory(FERNMOOR_CREATURE_PACKS);
    Storage::CMainStorage::Instance()->AddStorage(&disk, false);
    scene = std::make_unique<Scene>(nullptr);
    scene->LoadSceneFile("packs/UNITS.SSS", nullptr);
    camera = scene->FindObject("CamFront", Object::TypeCamera);
    scene->m_Root->Update();
    units.Init(*scene, tuning);
    units.SetCurrentCamera(camera);
    std::srand(5);
    SeedHeadLookRandom(5);
    for (GlenUnits::Unit &unit : units.units) units.PlaceUnit(unit, camera);
  }
  ~Creatures() {
    SetCreatureCamera(nullptr);
    units.units.clear();
    scene.reset();
    Storage::CMainStorage::Instance()->RemoveStorage(&disk);
  }
  // 1/64 s, exact in binary, so that long runs do not drift.
  static void Advance() { GetGlobalTimer()->SetTime(static_cast<float>(GetGlobalTimer()->GetTime() + 1.0 / 64.0)); }

  Storage::CDiskStorage disk;
  std::unique_ptr<Scene> scene;
  Object *camera = nullptr;
  TuningControl tuning;
  GlenUnits::UnitManager units;
};

void BM_UnitsUpdate(benchmark::State& state) {
  StandInDevice device;
  Creatures creatures;
  if (creatures.units.units.size() != 2) {
    state.SkipWithError("the pack gave no owl and cat");
    return;
  }
  for (auto _ : state) {
    Creatures::Advance();
    creatures.units.Update();
  }
}
BENCHMARK(BM_UnitsUpdate);

void BM_CreatureFrame(benchmark::State& state) {
  StandInDevice device;
  Creatures creatures;
  if (creatures.units.units.size() != 2) {
    state.SkipWithError("the pack gave no owl and cat");
    return;
  }
  for (auto _ : state) {
    Creatures::Advance();
    creatures.scene->m_Root->Update();
    creatures.units.Update();
  }
}
BENCHMARK(BM_CreatureFrame);

void BM_CreatureFrameDrawn(benchmark::State& state) {
  StandInDevice device;
  Creatures creatures;
  if (creatures.units.units.size() != 2 || !creatures.camera) {
    state.SkipWithError("the pack gave no owl, cat and camera");
    return;
  }
  creatures.scene->SetActiveCamera(static_cast<Camera*>(creatures.camera));
  for (auto _ : state) {
    Creatures::Advance();
    device.device->BeginScene();
    creatures.scene->Update();
    creatures.units.Update();
    device.device->EndScene();
  }
  // The bone rows the cat's body uploaded for its last draw: three a bone when the skinning ran.
  const Mesh &catBody = *creatures.units.units[1].mesh->m_Meshes[0];
  state.counters["cat_bone_rows"] = static_cast<double>(catBody.m_BoneRows.size());
}
BENCHMARK(BM_CreatureFrameDrawn);

}  // namespace
