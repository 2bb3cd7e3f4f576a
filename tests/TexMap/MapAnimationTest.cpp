/*
 * Checks how a map picks its flip-book frame, builds its UV matrix and reads a record's address
 * bits. No test here creates a device: the maps hold made-up texture pointers that are compared by
 * address, and the clock is the global timer stepped by hand. A typical case adds textures, starts
 * an animation, advances the timer, calls Update where a matrix is wanted, and reads the map's
 * public fields. The timer is shared and not reset between cases, so expected values count from
 * the start of each case's own animation.
 */
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "Engine/Graphics/TexMap/AlphaMap.h"
#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "Engine/Graphics/TexMap/EnvironmentMap.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/GlobalTimer.h"

namespace {

// Every clock follows the global timer, which in test mode moves 0.01 s a tick.
const bool kTestTimer = (SetTimerMode(TIMER_MODE_TEST), true);

void Advance(int ticks) {
  for (int i = 0; i < ticks; ++i) GetGlobalTimer()->Tick();
}

// Textures nothing dereferences: the map only hands them out.
IDirect3DTexture9 *FakeTexture(int i) {
  // The addresses are distinct and non-null, so a pointer tells which frame was chosen:
  // FakeTexture(0) is 0x1000 and FakeTexture(3) is 0x1030. Null stays free to mean that nothing is
  // shown.
  return reinterpret_cast<IDirect3DTexture9 *>(static_cast<uintptr_t>(0x1000 + 0x10 * i));
}

// The list position of each texture equals its FakeTexture number, which lets a test compare a
// frame index with a pointer. A count of 0 leaves the list empty.
void AddTextures(Map &map, int count) {
  for (int i = 0; i < count; ++i) map.AddTexture(FakeTexture(i));
}

// The fourth row plays no part in this product, so a test that relies on it must check separately
// that the third and fourth rows agree.
D3DXVECTOR2 TransformUV(const D3DXMATRIX &m, float u, float v) {
  // Two coordinates reach the transform as (u, v, 1).
  return D3DXVECTOR2(u * m._11 + v * m._21 + m._31, u * m._12 + v * m._22 + m._32);
}

}  // namespace

TEST(MapFrames, FlipBookFrameAtGivenTimes) {
  ASSERT_TRUE(kTestTimer);
  struct Case {
    const char *what;
    int textures;
    float fps;
    float frameOffset;
    // -1 leaves the choice to the clock.
    int fixedFrame;
    int ticks;  // 0.01 s each
    int expectedFrame;
  };
  // The index is the whole part of seconds times fps, plus the offset, modulo the texture count.
  // At 1.3 s and 4 fps that is 5 mod 4 = 1, and with an offset of 2 it is 7 mod 4 = 3. After 24
  // ticks, 0.24 * 4 = 0.96 is still frame 0.
  const Case cases[] = {
      {"4 fps, four frames, 1.3 s: 5.2 -> 5 mod 4", 4, 4.0f, 0.0f, -1, 130, 1},
      {"4 fps at the start", 4, 4.0f, 0.0f, -1, 0, 0},
      {"4 fps just before the second frame", 4, 4.0f, 0.0f, -1, 24, 0},
      {"frame offset adds whole frames", 4, 4.0f, 2.0f, -1, 130, 3},
      {"fixed frame wins over the clock", 3, 4.0f, 0.0f, 2, 130, 2},
      {"no flip-book speed: frame 0", 4, 0.0f, 0.0f, -1, 130, 0},
      {"negative speed: frame 0", 4, -2.0f, 0.0f, -1, 130, 0},
      {"no textures: frame 0", 0, 4.0f, 0.0f, -1, 130, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DiffuseMap map;
    AddTextures(map, c.textures);
    // The start must come before Advance, since the ticks are meant to be the time elapsed in this
    // animation and earlier cases have already moved the timer.
    map.StartFrameAnimation(c.fps);
    map.m_FrameOffset = c.frameOffset;
    map.m_FixedFrame = c.fixedFrame;
    Advance(c.ticks);
    EXPECT_EQ(map.GetFrameIndex(), c.expectedFrame);
    // An empty map also reports frame 0, so the index alone does not promise a texture;
    // GetCurrentTexture has to be tested for null.
    if (c.textures > 0) EXPECT_EQ(map.GetCurrentTexture(), FakeTexture(c.expectedFrame));
    else EXPECT_EQ(map.GetCurrentTexture(), nullptr);
  }
}

// A clock below zero must give a negative index, not one wrapped around the list. At 4 fps, -2 s
// is eight frames before the start, and eight is a multiple of the four textures, so wrapping
// would show frame 0.
TEST(MapFrames, BeforeTheFlipBookStartsNothingIsShown) {
  DiffuseMap map;
  AddTextures(map, 4);
  map.StartFrameAnimation(4.0f);
  map.SetFrameClock(2.0f);  // the clock now reads -2 s
  EXPECT_LT(map.GetFrameIndex(), 0);
  EXPECT_EQ(map.GetCurrentTexture(), nullptr);
  Advance(260);  // 0.6 s after the start: 2.4 frames
  EXPECT_EQ(map.GetFrameIndex(), 2);
  // A fixed frame past the list shows nothing rather than reading past it.
  map.m_FixedFrame = 7;
  EXPECT_EQ(map.GetCurrentTexture(), nullptr);
}

TEST(MapRecord, AddressModesFromRecordBits) {
  struct Case {
    int32_t addressModes;
    DWORD u, v;
  };
  // Bits 2 and 3 hold the u mode and bits 4 and 5 the v mode, with 0 wrap, 1 mirror, 2 clamp and 3
  // border. For example 0x24 is binary 10 01 00: u is 1, mirror, and v is 2, clamp. The other bits
  // do not affect the modes, as 0x03 and 0xFFC3 show.
  const Case cases[] = {
      {0x00, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},      {0x24, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP},
      {0x04, D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP},    {0x08, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
      {0x0C, D3DTADDRESS_BORDER, D3DTADDRESS_WRAP},    {0x10, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR},
      {0x30, D3DTADDRESS_WRAP, D3DTADDRESS_BORDER},    {0x03, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
      {0xFFC3, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},    {0x3C, D3DTADDRESS_BORDER, D3DTADDRESS_BORDER},
      {0x1002C, D3DTADDRESS_BORDER, D3DTADDRESS_CLAMP},  // read as 16 bits
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.addressModes);
    ScenePack::TextureMap record;
    record.set_typename_("Diffuse");
    record.set_addressmodes(c.addressModes);
    record.set_texcoordchannel(3);
    TextureLoadingContext context;
    DiffuseMap map;
    map.Load(record, context.images, context);
    EXPECT_EQ(map.m_AddressModes, static_cast<uint16_t>(c.addressModes));
    EXPECT_EQ(map.m_AddressU, c.u);
    EXPECT_EQ(map.m_AddressV, c.v);
    EXPECT_EQ(map.m_TexCoordChannel, 3);
    EXPECT_EQ(map.GetTexCoordIndex(), 3u);
    // A record without files leaves an unloaded map, changed all the same.
    EXPECT_EQ(map.m_Name, "Unloaded");
    EXPECT_FALSE(map.HasTextures());
    // TakeChanged returns the flag and clears it, so m_Changed has to be checked after this call.
    EXPECT_TRUE(map.TakeChanged());
    EXPECT_FALSE(map.m_Changed);
  }
}

TEST(MapTransform, UVMatricesOfTheCoordinateAnimation) {
  struct Case {
    const char *what;
    Map::UVAnimation animation;
    float baseOffset[2];
    float baseScale[2];
    int ticks;
    float u, v;    // a coordinate
    float eu, ev;  // where the matrix takes it
  };
  // The animation fields are the turn in radians a second, the turn's centre in u and v, the
  // scroll speeds in u and v, and the scales in u and v. In the quarter turn, (1, 0.5) lies (0.5,
  // 0) from the centre; turned, that becomes (0, 0.5), so the point lands on (0.5, 1).
  const Case cases[] = {
      {"scroll 0.1/s in u, 1 s", {0, 0, 0, 0.1f, 0, 1, 1}, {0, 0}, {1, 1}, 100, 0.0f, 0.0f, 0.1f, 0.0f},
      {"scroll 0.1/s in u, 2.5 s", {0, 0, 0, 0.1f, 0, 1, 1}, {0, 0}, {1, 1}, 250, 0.5f, 0.5f, 0.75f, 0.5f},
      {"scroll both with a base offset", {0, 0, 0, 0.2f, -0.4f, 1, 1}, {1, 2}, {1, 1}, 50, 0, 0, 1.1f, 1.8f},
      {"scale times the base scale", {0, 0, 0, 0, 0, 2, 3}, {0, 0}, {1, 0.5f}, 10, 1, 1, 2.0f, 1.5f},
      {"quarter turn about the centre", {1.5707964f, 0.5f, 0.5f, 0, 0, 1, 1}, {0, 0}, {1, 1}, 100, 1.0f, 0.5f,
       0.5f, 1.0f},
      {"half turn about the origin", {3.1415927f, 0, 0, 0, 0, 1, 1}, {0, 0}, {1, 1}, 100, 1.0f, 0.0f, -1.0f, 0.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DiffuseMap map;
    // One texture is enough, but it is needed: a map without textures keeps the identity matrix.
    AddTextures(map, 1);
    map.m_BaseOffset[0] = c.baseOffset[0];
    map.m_BaseOffset[1] = c.baseOffset[1];
    map.m_BaseScale[0] = c.baseScale[0];
    map.m_BaseScale[1] = c.baseScale[1];
    map.StartUVAnimation(c.animation, 0.0f);
    // Starting an animation does not build the matrix, even with a base offset or scale set;
    // Update does.
    EXPECT_TRUE(D3DXMatrixIsIdentity(&map.m_TextureMatrix));
    // AddTextures has already raised the flag. Clearing it here makes the later check prove that
    // Update raises it.
    map.m_Changed = false;
    Advance(c.ticks);
    map.Update();
    EXPECT_TRUE(map.m_Changed);
    // The translation sits in the fourth row and, for (u, v, 1) coordinates, in the third.
    EXPECT_FLOAT_EQ(map.m_TextureMatrix._31, map.m_TextureMatrix._41);
    EXPECT_FLOAT_EQ(map.m_TextureMatrix._32, map.m_TextureMatrix._42);
    const D3DXVECTOR2 moved = TransformUV(map.m_TextureMatrix, c.u, c.v);
    EXPECT_NEAR(moved.x, c.eu, 1e-4f);
    EXPECT_NEAR(moved.y, c.ev, 1e-4f);
    EXPECT_EQ(map.GetTransformFlags(), static_cast<DWORD>(D3DTTFF_COUNT2));
  }
}

// Calls Update once a second, so a matrix that added the translation onto the last one twice, or
// lost it, would miss 0.1, 0.2 and 0.3.
TEST(MapTransform, ScrollMovesTheTranslationInBothRows) {
  DiffuseMap map;
  AddTextures(map, 1);
  map.StartUVAnimation({0, 0, 0, 0.1f, 0, 1, 1}, 0.0f);
  for (int second = 1; second <= 3; ++second) {
    Advance(100);
    map.Update();
    EXPECT_NEAR(map.m_TextureMatrix._41, 0.1f * second, 1e-4f);
    EXPECT_NEAR(map.m_TextureMatrix._31, 0.1f * second, 1e-4f);
    EXPECT_NEAR(map.m_TextureMatrix._42, 0.0f, 1e-6f);
  }
  // The state is the animation's current result, here the offset reached after 3 s, while the
  // animation gives back the parameters it was started with.
  Map::UVState state;
  map.GetUVState(&state);
  EXPECT_NEAR(state.offsetU, 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(state.scaleU, 1.0f);
  Map::UVAnimation animation;
  map.GetUVAnimation(&animation);
  EXPECT_FLOAT_EQ(animation.scrollSpeedU, 0.1f);
}

TEST(MapTransform, StillMapsKeepTheIdentityAndTransformsOff) {
  DiffuseMap textured;
  AddTextures(textured, 2);
  textured.Update();
  EXPECT_TRUE(D3DXMatrixIsIdentity(&textured.m_TextureMatrix));
  EXPECT_EQ(textured.GetTransformFlags(), static_cast<DWORD>(D3DTTFF_DISABLE));
  EXPECT_TRUE(textured.m_Changed);  // adding textures marked it changed

  // An animation without textures does nothing either.
  AlphaMap empty;
  empty.StartUVAnimation({0, 0, 0, 1, 1, 1, 1}, 0.0f);
  Advance(100);
  empty.Update();
  EXPECT_TRUE(D3DXMatrixIsIdentity(&empty.m_TextureMatrix));
  EXPECT_EQ(empty.GetTransformFlags(), static_cast<DWORD>(D3DTTFF_DISABLE));
  EXPECT_EQ(empty.GetKind(), MAP_KIND_ALPHA);
  // The kind can be passed to the constructor and then replaces the default MAP_KIND_ALPHA.
  EXPECT_EQ(AlphaMap(10).GetKind(), 10);
}

TEST(MapKinds, KindNumbersAndExtraParameters) {
  EXPECT_EQ(DiffuseMap().GetKind(), 0);
  EXPECT_EQ(EnvironmentMap().GetKind(), 4);
  EXPECT_EQ(AlphaMap().GetKind(), 5);
  EXPECT_EQ(LightMap().GetKind(), 6);
  EXPECT_EQ(DiffuseAlphaMap().GetKind(), 7);
  EXPECT_EQ(ProjectionMap(1024, 768).GetKind(), 9);

  DiffuseMap map;
  map.SetAlpha(255);
  EXPECT_EQ(map.GetAlpha(), 255);
  EXPECT_EQ(map.m_FixedFrame, -1);
  EXPECT_EQ(map.m_AddressU, static_cast<DWORD>(D3DTADDRESS_WRAP));
  // Bytes 16 to 39 hold six random values from 0 to 1000; the rest is zero.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(map.m_ExtraParameters[i], 0);
  for (int i = 40; i < 44; ++i) EXPECT_EQ(map.m_ExtraParameters[i], 0);
  for (int i = 0; i < 6; ++i) {
    float value;
    // The parameters are raw bytes, so each float is copied out. Value i starts at byte 16 + 4 *
    // i, and the last one fills bytes 36 to 39.
    std::memcpy(&value, map.m_ExtraParameters + 16 + 4 * i, sizeof value);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1000.0f);
  }
  uint8_t block[Map::EXTRA_PARAMETERS_SIZE];
  // Neighbouring bytes differ, so a copy shifted by one byte would fail the comparison.
  for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<uint8_t>(i * 3);
  map.SetExtraParameters(block);
  EXPECT_TRUE(map.m_ExtraParametersSet);
  EXPECT_EQ(std::memcmp(map.m_ExtraParameters, block, sizeof block), 0);
}

TEST(EnvironmentTransform, SphereMapBiasWithoutACube) {
  EnvironmentMap map;
  AddTextures(map, 1);
  map.Update();
  // Takes a normal's x and y from -1..1 to 0..1 and flips y, because v grows downwards in a
  // texture: x = 1 gives u = 0.5 + 0.5 = 1, and y = 1 gives v = 0.5 - 0.5 = 0.
  const D3DXMATRIX expected(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
  EXPECT_TRUE(map.m_TextureMatrix == expected);
  EXPECT_TRUE(map.m_Changed);
  // This index makes the device generate the coordinates from the camera-space normal, so the
  // mesh's own texture coordinates are not read.
  EXPECT_EQ(map.GetTexCoordIndex(), static_cast<DWORD>(D3DTSS_TCI_CAMERASPACENORMAL));
  EXPECT_EQ(map.GetTransformFlags(), static_cast<DWORD>(D3DTTFF_COUNT2));
  EXPECT_EQ(map.GetCurrentTexture(), FakeTexture(0));
  // A camera-space normal pointing right and up lands at the sphere map's right top.
  D3DXVECTOR4 uv;
  // w is 1 so that the fourth row adds its 0.5 bias.
  const D3DXVECTOR4 normal(1.0f, 1.0f, 0.0f, 1.0f);
  D3DXVec4Transform(&uv, &normal, &map.m_TextureMatrix);
  EXPECT_FLOAT_EQ(uv.x, 1.0f);
  EXPECT_FLOAT_EQ(uv.y, 0.0f);
}
