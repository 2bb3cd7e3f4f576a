// The effect objects drawn through their own effects by the OpenGL back end on the software rasterizer: a fire
// of particles, a swarm of fireflies, two kinds of light halos and a batch of impostor cards in one frame,
// probed where each should be, saved as a PNG and compared with the kept reference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "../Geometry/GeometryTestSupport.h"
#include "../Graphics/DeviceFixture.h"
#include "../platform_d3d9_gl/screenshot.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/EffectObjects/FarObject.h"
#include "Engine/Graphics/EffectObjects/Fireflies.h"
#include "Engine/Graphics/EffectObjects/Halos.h"
#include "Engine/Graphics/EffectObjects/Impostors.h"
#include "Engine/Graphics/EffectObjects/ParticleRenderer.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

using fernmoor::d3d9::testing::Picture;

constexpr D3DCOLOR kClear = 0xFF101018;

int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

class EffectObjectsRenderTest : public DeviceTest {
protected:
  void SetUp() override {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    DeviceTest::SetUp();
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(m_Device), fernmoor::d3d9::BackendKind::OpenGL)
        << "no GL context: the software rasterizer is missing";
    std::srand(24);
  }
  void TearDown() override {
    for (IDirect3DTexture9 *texture : m_Textures) texture->Release();
    m_Textures.clear();
    DeviceTest::TearDown();
    fernmoor::d3d9::UseDefaultBackend();
  }

  // A 32 × 32 texture: white with a round soft alpha for the glows, or an opaque colour inside a cut-out card.
  IDirect3DTexture9 *MakeTexture(bool glow, D3DCOLOR card = 0) {
    IDirect3DTexture9 *texture = nullptr;
    EXPECT_EQ(m_Device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (!texture) return nullptr;
    D3DLOCKED_RECT rect{};
    EXPECT_EQ(texture->LockRect(0, &rect, nullptr, 0), D3D_OK);
    for (int y = 0; y < 32; ++y) {
      auto *row = reinterpret_cast<D3DCOLOR *>(static_cast<BYTE *>(rect.pBits) + y * rect.Pitch);
      for (int x = 0; x < 32; ++x) {
        const float dx = (float(x) + 0.5f - 16.0f) / 16.0f, dy = (float(y) + 0.5f - 16.0f) / 16.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (glow) {
          const auto alpha = static_cast<DWORD>(std::lround(255.0f * std::max(0.0f, 1.0f - r)));
          row[x] = (alpha << 24) | 0x00FFFFFFu;
        } else {
          row[x] = (x >= 4 && x < 28 && y >= 2) ? (card | 0xFF000000u) : (card & 0x00FFFFFFu);
        }
      }
    }
    texture->UnlockRect(0);
    m_Textures.push_back(texture);
    return texture;
  }

  void SetCamera() {
    // Looking down -y with z up: world x runs to the right of the picture and z up it.
    const D3DXVECTOR3 eye(0, 100, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, 1.0f, 1.0f, 1000.0f);
    m_RD->SetTransform(D3DTS_VIEW, &view);
    m_RD->SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixTranslation(&m_Eye.m_WorldMatrix, eye.x, eye.y, eye.z);
    // As a camera publishes its frame: what the geometry culls with.
    m_RD->m_Camera.applied = true;
    m_RD->m_Camera.eye = eye;
    m_RD->m_Camera.view = view;
    m_RD->m_Camera.projection = projection;
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    DXUtil::ExtractFrustumPlanes(m_RD->m_Camera.frustum, viewProjection);
    // No fog (the device's default density is 1), in an orange that the impostors pass on.
    const float density = 0.0f;
    DWORD bits = 0;
    std::memcpy(&bits, &density, sizeof bits);
    m_RD->SetRenderState(D3DRS_FOGDENSITY, bits);
    m_RD->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF8000);
  }

  Picture ReadBack() {
    Picture picture;
    IDirect3DSurface9 *target = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &target))) return picture;
    if (fernmoor::d3d9::testing::ReadTarget(m_Device, target, &picture))
      for (D3DCOLOR &c : picture.pixels) c |= 0xFF000000;
    target->Release();
    return picture;
  }

  GeomObject m_Eye{"Eye"};
  std::vector<IDirect3DTexture9 *> m_Textures;
};

// Pixels of the rectangle the predicate accepts.
template <class Predicate> int Count(const Picture &p, UINT x0, UINT y0, UINT x1, UINT y1, Predicate accept) {
  int n = 0;
  for (UINT y = y0; y < y1; ++y)
    for (UINT x = x0; x < x1; ++x) n += accept(p.at(x, y)) ? 1 : 0;
  return n;
}
unsigned Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
unsigned Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
unsigned Blue(D3DCOLOR c) { return c & 0xFF; }

TEST_F(EffectObjectsRenderTest, ParticlesFirefliesHalosAndImpostorsAppearInOneFrame) {
  LogMark log;
  SetCamera();
  IDirect3DTexture9 *glow = MakeTexture(true);
  IDirect3DTexture9 *grass = MakeTexture(false, 0x2FB040);
  TuningControl tuning;

  // Impostor cards, bottom right: three grass cards of one material.
  Material grassMaterial;
  grassMaterial.effect.diffuseMap.AddTexture(grass);
  grassMaterial.alphaRef = 128;
  std::multimap<std::string, Object *> objects;
  CSceneObjectTable scene(&objects, nullptr);
  const std::vector<GeometryTest::Vertex> card{
      {-4, 0, 0, 0, -1, 0, 0, 1}, {-4, 0, 8, 0, -1, 0, 0, 0}, {4, 0, 8, 0, -1, 0, 1, 0}, {4, 0, 0, 0, -1, 0, 1, 1}};
  const D3DXVECTOR3 cards[] = {{22, 0, -48}, {40, 0, -48}, {31, 0, -34}};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Grass0" + std::to_string(i) + "Imposter";
    auto *object = new GeomObject(
        GeometryTest::ObjectRecord(name, {{0, {GeometryTest::MeshRecord(card, {0, 1, 2, 0, 2, 3})}}}), nullptr);
    ASSERT_EQ(object->m_Meshes.size(), 1u);
    object->m_Meshes[0]->m_Material = &grassMaterial;
    D3DXMatrixTranslation(&object->m_LocalMatrix, cards[i].x, cards[i].y, cards[i].z);
    object->m_WorldMatrix = object->m_LocalMatrix;
    objects.emplace(name, object);
  }
  // Halo placeholders, bottom left: two warm ones and a cold one.
  const std::pair<const char *, D3DXVECTOR3> placeholders[] = {
      {"Halo_Warm_01", {-42, 0, -22}}, {"Halo_Warm_02", {-22, 0, -22}}, {"Halo_Cold_1", {-32, 0, -42}}};
  for (const auto &[name, position] : placeholders) {
    auto *object = new GeomObject(name);
    D3DXMatrixTranslation(&object->m_WorldMatrix, position.x, position.y, position.z);
    objects.emplace(name, object);
  }
  const std::pair<const char *, float> haloTuning[] = {
      {"Halo.Warm.color.r", 1},   {"Halo.Warm.color.g", 0.6f}, {"Halo.Warm.color.b", 0.2f}, {"Halo.Warm.color.a", 1},
      {"Halo.Warm.size", 5},      {"Halo.Warm.unityDistance", 100},
      {"Halo.Cold.color.r", 0.3f}, {"Halo.Cold.color.g", 0.5f}, {"Halo.Cold.color.b", 1}, {"Halo.Cold.color.a", 1},
      {"Halo.Cold.size", 7},      {"Halo.Cold.unityDistance", 100}};
  for (const auto &[key, value] : haloTuning) *tuning.GetValuePtr(key, value) = value;

  const auto batches = BuildImpostorBatches(scene);
  ASSERT_EQ(batches.size(), 1u);
  // Another requester of the halos' vertex format comes first in the pool, so theirs lies behind it.
  const auto before = CVertexBufferManager::Instance()->CreateBuffer(
      5 * 176, HaloSet::VertexFormat, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "Before");
  ASSERT_TRUE(before && before->Lock(true));
  HaloSet halos;
  halos.m_Texture = glow;
  halos.Build(scene, tuning, "Halo");
  ASSERT_EQ(halos.GetHaloCount(), 3u);
  ASSERT_TRUE(halos.m_VertexBuffer);
  EXPECT_TRUE(objects.empty()) << "placeholders and cards leave the scene";

  // Fireflies, top right: thirty still, steady yellow sprites.
  const std::pair<const char *, float> fireflyTuning[] = {
      {".FireflySizeMin", 5}, {".FireflySizeMax", 5},   {".NumFirefliesMin", 30}, {".NumFirefliesMax", 30},
      {".Strength1", 0},      {".Strength2", 0},        {".Color.r", 1},          {".Color.g", 1},
      {".Color.b", 0.2f},     {".Color.a", 1}};
  for (const auto &[key, value] : fireflyTuning) *tuning.GetValuePtr(std::string("Fireflies.Test") + key, value) = value;
  CFireflies fireflies;
  fireflies.RegisterTuning(tuning, "Fireflies.Test");
  fireflies.m_Texture = glow;
  fireflies.AddArea({12, -10, 12}, {48, 10, 48});
  // A box behind the eye is culled whole.
  fireflies.AddArea({-10, 200, -10}, {10, 300, 10});

  // A fire, top left: additive particles rising from a small disc, orange low and blue high.
  CParticleRenderer fire;
  fire.m_Texture = glow;
  fire.m_Additive = true;
  fire.m_Camera = &m_Eye;
  GeomObject source("FireSource");
  D3DXMatrixTranslation(&source.m_WorldMatrix, -30, 0, 8);
  fire.m_Emitter.m_Source = &source;
  fire.m_Emitter.m_AreaRadius = 3;
  fire.m_Emitter.m_DispersionRadius = 0.4f;
  ParticleSettings &s = fire.m_Settings;
  s.lifeTimeFrom = 4.0f, s.lifeTimeTo = 4.5f;
  s.startTransparenceTime = 0.3f, s.endTransparenceTime = 0.8f;
  s.airDrag = 0.0f, s.gravity = 0.0f;
  s.appearTimeFrom = 0.04f, s.appearTimeTo = 0.08f;
  s.startSizeFrom = 1.6f, s.startSizeTo = 2.2f;
  s.sizeSpeedFrom = s.sizeSpeedTo = 0.0f;
  s.moveSpeedFrom = 8.0f, s.moveSpeedTo = 9.0f;
  fire.m_ColorHeight1 = D3DXVECTOR4(1.0f, 0.45f, 0.1f, 18.0f);
  fire.m_ColorHeight2 = D3DXVECTOR4(0.2f, 0.45f, 1.0f, 32.0f);
  fire.m_NoiseParams = D3DXVECTOR4(0.05f, 0.5f, 0, 0);
  for (int i = 0; i < 5; ++i) fire.Simulate(1.0f);
  ASSERT_GT(fire.m_List->GetCount(), 20u);

  // The effects' clocks stand still at 0, so the frame does not depend on when it is drawn.
  for (CLocalTimer *timer : {&batches[0]->m_Timer, &halos.m_Timer, &fireflies.m_Timer}) {
    timer->SetSpeed(0.0f);
    timer->SetTime(0.0f);
  }
  const DWORD srcBlend = m_RD->m_RenderStates[D3DRS_SRCBLEND], destBlend = m_RD->m_RenderStates[D3DRS_DESTBLEND];
  const auto drawsBefore = Stats().drawCalls;
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  for (const auto &batch : batches) batch->Render(&m_Eye);
  halos.Render(&m_Eye);
  fireflies.Render(&m_Eye);
  fire.Draw();
  ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  EXPECT_EQ(Stats().drawCalls - drawsBefore, 4u) << "one draw each; the box behind the eye is culled";
  EXPECT_EQ(fireflies.m_LastDraws, 1);
  EXPECT_EQ(halos.m_VertexBuffer->GetOffset(), 5u * 176u) << "the halos are drawn from their own slot";
  EXPECT_EQ(halos.m_VertexBuffer->GetBuffer(), before->GetBuffer());
  EXPECT_EQ(m_RD->m_RenderStates[D3DRS_SRCBLEND], srcBlend) << "the fire's blend factors are set back";
  EXPECT_EQ(m_RD->m_RenderStates[D3DRS_DESTBLEND], destBlend);
  // Every effect was found and had every variable the objects set.
  EXPECT_FALSE(log.Has("Can't find variable")) << log.Text();
  EXPECT_FALSE(log.Has("Error in")) << log.Text();
  EXPECT_TRUE(fire.m_EffectLoaded);
  EXPECT_TRUE(fireflies.m_EffectLoaded);
  EXPECT_TRUE(halos.m_EffectLoaded);
  // The fog colour reaches the impostors' effect as four floats of 0 to 1.
  const D3DXVECTOR4 fog = batches[0]->m_Variables.GetVariable("FogColor")->float4;
  EXPECT_FLOAT_EQ(fog.x, 1.0f);
  EXPECT_NEAR(fog.y, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(fog.z, 0.0f);
  EXPECT_FLOAT_EQ(fog.w, 1.0f);

  const Picture picture = ReadBack();
  ASSERT_EQ(picture.width, 256u);
  ASSERT_EQ(picture.height, 256u);
  // The middle cross between the four groups is empty.
  EXPECT_EQ(Count(picture, 124, 0, 132, 256, [](D3DCOLOR c) { return c != kClear; }), 0);
  EXPECT_EQ(Count(picture, 0, 124, 256, 132, [](D3DCOLOR c) { return c != kClear; }), 0);
  // The fire: orange near its base, blue at the top of its column.
  const int orange = Count(picture, 40, 90, 100, 124, [](D3DCOLOR c) { return Red(c) > Blue(c) + 60; });
  const int blue = Count(picture, 40, 20, 100, 70, [](D3DCOLOR c) { return Blue(c) > Red(c) + 60; });
  EXPECT_GT(orange, 40);
  EXPECT_GT(blue, 40);
  // The fireflies: yellow sprites spread over the top right.
  const int yellow = Count(picture, 140, 0, 256, 124,
                           [](D3DCOLOR c) { return Red(c) > 120 && Green(c) > 120 && Blue(c) + 50 < Green(c); });
  EXPECT_GT(yellow, 100);
  // The halos: warm above, cold below, bottom left.
  const int warm = Count(picture, 0, 150, 124, 185, [](D3DCOLOR c) { return Red(c) > Blue(c) + 80; });
  const int cold = Count(picture, 0, 185, 124, 256, [](D3DCOLOR c) { return Blue(c) > Red(c) + 80; });
  EXPECT_GT(warm, 60);
  EXPECT_GT(cold, 60);
  // The impostor cards: opaque grass green, bottom right.
  const int grassPixels =
      Count(picture, 132, 132, 256, 256, [](D3DCOLOR c) { return ChannelDifference(c, 0xFF2FB040) <= 4; });
  EXPECT_GT(grassPixels, 500);

  std::string error;
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng("effect_objects.png", picture, &error)) << error;
  const std::string reference = std::string(FERNMOOR_EFFECT_OBJECTS_REFERENCES) + "/effect_objects.png";
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, picture, &error)) << error;
  }
  Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  ASSERT_EQ(kept.width, picture.width);
  ASSERT_EQ(kept.height, picture.height);
  std::size_t off = 0;
  for (std::size_t i = 0; i < kept.pixels.size(); ++i) off += ChannelDifference(kept.pixels[i], picture.pixels[i]) > 8;
  EXPECT_LE(off, kept.pixels.size() / 100) << "pixels off the reference by more than 8";
}

// After a device loss the particles and the impostor cards come back on the next draw with their state.
TEST_F(EffectObjectsRenderTest, ParticlesAndImpostorsSurviveAReset) {
  SetCamera();
  Material material;
  material.effect.diffuseMap.AddTexture(MakeTexture(false, 0x2FB040));
  const std::vector<GeometryTest::Vertex> card{
      {-4, 0, 0, 0, -1, 0, 0, 1}, {-4, 0, 8, 0, -1, 0, 0, 0}, {4, 0, 8, 0, -1, 0, 1, 0}, {4, 0, 0, 0, -1, 0, 1, 1}};
  GeomObject object(GeometryTest::ObjectRecord("CardImposter", {{0, {GeometryTest::MeshRecord(card, {0, 1, 2, 0, 2, 3})}}}),
                    nullptr);
  ASSERT_EQ(object.m_Meshes.size(), 1u);
  object.m_Meshes[0]->m_Material = &material;
  ImpostorBatch batch(&material, {{&object, 0}});
  ASSERT_NE(batch.m_VertexBuffer, nullptr);
  CParticleRenderer particles;
  particles.m_Camera = &m_Eye;
  particles.m_Texture = m_Textures.front();
  particles.Simulate(2.0f);
  const std::size_t count = particles.m_List->GetCount();
  ASSERT_GT(count, 0u);
  particles.Draw();
  ASSERT_NE(particles.m_VertexBuffer, nullptr);

  const auto objects = m_RD->m_DeviceObjects;
  for (CDeviceObject *o : objects) o->OnLostDevice();
  EXPECT_EQ(batch.m_VertexBuffer, nullptr);
  EXPECT_EQ(particles.m_VertexBuffer, nullptr);
  ASSERT_EQ(m_Device->Reset(&m_Params), D3D_OK);

  const auto drawsBefore = Stats().drawCalls;
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  batch.Render(&m_Eye);
  particles.Draw();
  ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  EXPECT_EQ(Stats().drawCalls - drawsBefore, 2u);
  EXPECT_NE(batch.m_VertexBuffer, nullptr);
  EXPECT_NE(particles.m_VertexBuffer, nullptr);
  EXPECT_EQ(particles.m_List->GetCount(), count);
  EXPECT_FALSE(particles.m_Failed);
}

// A sky box far beyond the far plane: drawn plainly it is clipped away; drawn as a far object it covers the view
// and the depth test does not hide it behind what is nearer.
TEST_F(EffectObjectsRenderTest, AFarObjectDrawsBeyondTheFarPlaneAndBehindNothing) {
  SetCamera();
  GeometryTest::StandIns links;
  links.scene.AddMaterial("Sky")->passes = 1;
  // A 4000 × 4000 wall 3000 units behind the origin, facing the eye; the far plane is at 1000.
  const std::vector<GeometryTest::Vertex> wall{{-2000, 0, -2000, 0, 1, 0, 0, 1}, {2000, 0, -2000, 0, 1, 0, 1, 1},
                                               {2000, 0, 2000, 0, 1, 0, 1, 0}, {-2000, 0, 2000, 0, 1, 0, 0, 0}};
  GeomObject sky(GeometryTest::ObjectRecord("Reflection_Skybox01",
                                            {{0, {GeometryTest::MeshRecord(wall, {0, 1, 2, 0, 2, 3}, "Sky")}}}),
                 links.SceneLink());
  ASSERT_EQ(sky.m_Meshes.size(), 1u);
  D3DXMatrixTranslation(&sky.m_WorldMatrix, 0, -3000, 0);
  m_RD->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_RD->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const auto litPixels = [this] {
    const Picture picture = ReadBack();
    return Count(picture, 0, 0, picture.width, picture.height, [](D3DCOLOR c) { return c == 0xFFFFFFFFu; });
  };

  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  sky.RenderPart(m_Device, 0);
  ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  EXPECT_EQ(litPixels(), 0) << "beyond the far plane";

  FarObject far(&sky);
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  // Something near has filled the depth buffer already.
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 0.0f, 0);
  far.Render();
  ASSERT_EQ(m_Device->EndScene(), D3D_OK);
  EXPECT_EQ(litPixels(), 256 * 256);
  EXPECT_TRUE(sky.m_CullingAllowed);
  EXPECT_TRUE(sky.m_Meshes[0]->m_FrustumTestEnabled) << "the mesh culls as before outside the far draw";
  EXPECT_EQ(m_RD->m_RenderStates[D3DRS_ZENABLE], DWORD{D3DZB_TRUE}) << "the depth test is on again";
  D3DXMATRIX projection;
  m_Device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(projection, m_RD->m_Projection) << "and the projection is the camera's";
  EXPECT_NE(m_RD->m_Projection._33, 0.0f);
}

}  // namespace
