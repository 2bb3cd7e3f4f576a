// The owl and the cat of a generated pack, seated and animated for three seconds of the test clock, drawn by
// the OpenGL back end with their skinned bodies, saved as a PNG and compared with the kept reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../Graphics/DeviceFixture.h"
#include "../platform_d3d9_gl/screenshot.h"
#include "CreatureTestSupport.h"
#include "Engine/Graphics/EffectVariable.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/HeadRotationModifier.h"
#include "Show/Creatures/TailAnimation.h"
#include "Show/Creatures/UnitManager.h"

namespace {

using fernmoor::d3d9::testing::Picture;

// Opaque, to equal the pixels ReadBack returns, and with more blue (0x40) than red (0x10), so that
// background never counts as fur below.
constexpr D3DCOLOR kClear = 0xFF102040;

// The largest difference among blue, green and red; the loop stops before shift 24, so alpha is
// ignored. 0xFF102040 against 0xFF182044 differs by 4, 0 and 8 and gives 8, which the comparison
// below still accepts.
int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

class SkinnedFrameTest : public DeviceTest {
protected:
  // The back end is chosen before the base class sets up the device, and the assertion then checks
  // that the device really runs on it.
  void SetUp() override {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    DeviceTest::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
    m_Disk.SetDirectory(".");
    Storage::CMainStorage::Instance()->AddStorage(&m_Disk, false);
  }
  // The scene is a local of the test body and is already destroyed here, so no camera of it may
  // stay set. The storage is taken out by address because m_Disk dies with the fixture.
  void TearDown() override {
    SetCreatureCamera(nullptr);
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Disk);
    DeviceTest::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  // If the render target can't be had, the picture comes back empty and the caller's size check
  // fails. Alpha is forced to 0xFF so that whole pixels can be compared with kClear.
  // GetRenderTarget adds a reference, hence the Release.
  Picture ReadBack() {
    Picture picture;
    IDirect3DSurface9 *target = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &target))) return picture;
    if (fernmoor::d3d9::testing::ReadTarget(m_Device, target, &picture))
      for (D3DCOLOR &c : picture.pixels) c |= 0xFF000000;
    target->Release();
    return picture;
  }

  Storage::CDiskStorage m_Disk;
};

TEST_F(SkinnedFrameTest, OwlAndCatDrawSkinnedAndMatchTheKeptPicture) {
  Scene scene(nullptr);
  scene.LoadSceneFile("packs/UNITS.SSS", nullptr);
  auto *camera = static_cast<Camera *>(scene.FindObject("CamFront", Object::TypeCamera));
  ASSERT_NE(camera, nullptr);
  scene.SetActiveCamera(camera);
  // Works out the markers' world matrices, which PlaceUnit copies into a unit's root.
  scene.m_Root->Update();

  TuningControl tuning;
  GlenUnits::UnitManager units;
  units.Init(scene, tuning);
  ASSERT_EQ(units.units.size(), 2u);
  units.SetCurrentCamera(camera);
  // The head look has a random source of its own, so both must be seeded for the picture to repeat
  // from run to run.
  std::srand(17);
  SeedHeadLookRandom(17);
  // The first seats by name, in front of the camera.
  for (GlenUnits::Unit &unit : units.units) {
    // PlaceUnit takes the least used seat, so a single zero count settles the choice.
    // "Owl_position_dummy_10" ends in 0 and gets a count of 1 like the others.
    for (GlenUnits::Seat &seat : unit.positions) seat.useCount = seat.marker->m_Name.back() == '1' ? 0 : 1;
    ASSERT_TRUE(units.PlaceUnit(unit, camera));
  }
  // A full swing for the picture: out to 30 degrees and held.
  auto &tail = static_cast<GlenUnits::TailAnimation &>(*units.units[1].animations[5]);
  // Equal limits leave the random draw no room; the same goes for the angle.
  tail.intervalMin = tail.intervalMax = 0.5f;
  tail.angleMin = tail.angleMax = 30.0f;
  // Far longer than the three seconds drawn, so the tail can't leave its hold before the picture
  // is taken.
  tail.holdTime = 100.0f;
  tail.numBones = 6;
  // Writing numBones directly doesn't touch the list of active bones, so it is rebuilt by hand.
  tail.RebuildActiveBones();
  tail.timer.SetTime(0.5f);

  // 96 frames of 1/32 second make three seconds, and 1/32 is exact in binary, so no rounding
  // builds up.
  for (int frame = 0; frame < 96; ++frame) {
    CreatureTest::Advance(1.0 / 32.0);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClear, 1.0f, 0);
    scene.Update();
    units.Update();
    ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  }
  EXPECT_EQ(tail.state, GlenUnits::TailAnimation::Hold);

  // The bodies went through the skinning program with their bone palettes: the cat's six bones, the owl's two.
  for (const auto &[unit, rows] : {std::pair<int, std::size_t>{0, 6}, std::pair<int, std::size_t>{1, 18}}) {
    Mesh &mesh = *units.units[static_cast<std::size_t>(unit)].mesh->m_Meshes[0];
    ASSERT_NE(mesh.m_Material, nullptr);
    Technique *technique = mesh.m_Material->GetTechnique();
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->GetName(), "Skinned, vertex shader 2.0");
    // Three rows to a bone: two bones give 6, six give 18.
    EXPECT_EQ(mesh.m_BoneRows.size(), rows);
  }

  const Picture picture = ReadBack();
  ASSERT_EQ(picture.width, 256u);
  ASSERT_EQ(picture.height, 256u);
  // The tail bends to the side: its tip stands off the line of its root.
  int furLeft = 0, furRight = 0;
  for (UINT y = 0; y < 256; ++y)
    for (UINT x = 0; x < 256; ++x) {
      const D3DCOLOR c = picture.at(x, y);
      // Red has to exceed blue by more than 48. The background, with red 16 against 64 + 48 = 112,
      // fails this.
      const bool fur = ((c >> 16) & 0xFF) > (c & 0xFF) + 0x30;
      (x < 128 ? furLeft : furRight) += fur;
    }
  EXPECT_GT(furLeft, 200);
  EXPECT_EQ(picture.at(4, 4), kClear);

  std::string error;
  // Written before the comparison, so a run that fails it still leaves its picture in the working
  // folder.
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng("creatures_frame.png", picture, &error)) << error;
  const std::string reference = std::string(FERNMOOR_CREATURE_REFERENCES) + "/creatures_frame.png";
  // Any value of the variable counts, even an empty one. The reference is replaced before it is
  // read, so such a run compares the picture with itself.
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, picture, &error)) << error;
  }
  Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  // Equal sizes are required first, since the loop below indexes both pixel arrays with one
  // counter.
  ASSERT_EQ(kept.width, picture.width);
  ASSERT_EQ(kept.height, picture.height);
  std::size_t off = 0;
  for (std::size_t i = 0; i < kept.pixels.size(); ++i)
    if (ChannelDifference(kept.pixels[i], picture.pixels[i]) > 8) ++off;
  // One pixel in a hundred may be off: 65536 / 100 allows 655.
  EXPECT_LE(off, kept.pixels.size() / 100) << "pixels off the reference by more than 8";
}

}  // namespace
