// The texture mixer on the counting back end: its quad, the technique it chooses, the scrolling with its wrap
// shift, and the calls it refuses.
#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"

#include "Engine/Graphics/Water/TextureMixer.h"
#include "Engine/Utils/GlobalTimer.h"

namespace {

class TextureMixerTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    for (IDirect3DTexture9 **t : {&m_A, &m_B, &m_Target})
      ASSERT_EQ(m_Device->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, t, nullptr),
                D3D_OK);
  }
  void TearDown() override {
    SAFE_RELEASE(m_A);
    SAFE_RELEASE(m_B);
    SAFE_RELEASE(m_Target);
    m_Device->EndScene();
    DeviceTest::TearDown();
  }
  IDirect3DTexture9 *m_A = nullptr, *m_B = nullptr, *m_Target = nullptr;
};

TEST_F(TextureMixerTest, TheQuadCoversTheTargetWithEachScale) {
  TextureMixer mixer(m_A, m_B, nullptr);
  EXPECT_TRUE(mixer.GetVertices().empty());
  mixer.m_ScaleA = 2.0f;
  mixer.m_ScaleB = 3.0f;
  mixer.SetTarget(m_Target);
  const auto &v = mixer.GetVertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[2].x, 32.0f);
  EXPECT_EQ(v[2].y, 16.0f);
  EXPECT_EQ(v[2].uA, 2.0f);
  EXPECT_EQ(v[2].vB, 3.0f);
  EXPECT_EQ(v[3].uA, 0.0f);
  EXPECT_EQ(v[3].vA, 2.0f);
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
}

TEST_F(TextureMixerTest, WithoutATargetMixFailsUntilOneIsSet) {
  TextureMixer mixer(m_A, m_B, nullptr);
  EXPECT_EQ(mixer.Mix(m_Device), E_FAIL);
  mixer.SetTarget(m_Target);
  EXPECT_EQ(mixer.Mix(m_Device), S_OK);
}

TEST_F(TextureMixerTest, TheForcedModeChoosesTheTechnique) {
  struct Case {
    unsigned mode;
    bool alphaOfA;
    int technique;
  };
  for (const Case &c : {Case{0, false, 1}, Case{0, true, 3}, Case{1, false, 4}, Case{2, false, 5}}) {
    TextureMixer mixer(m_A, m_B, m_Target);
    mixer.m_UseAlphaOfA = c.alphaOfA;
    mixer.SetMode(c.mode);
    const auto drawsBefore = Stats().drawCalls;
    ASSERT_EQ(mixer.Mix(m_Device), S_OK);
    EXPECT_EQ(mixer.GetTechnique(), c.technique) << c.mode;
    // The two-pass routines draw twice, the others once.
    EXPECT_EQ(Stats().drawCalls - drawsBefore, (c.technique == 4 || c.technique == 5) ? 2u : 1u) << c.mode;
  }
}

TEST_F(TextureMixerTest, WithoutTextureBEveryRoutineDrawsOnce) {
  for (unsigned mode : {0u, 1u, 2u}) {
    TextureMixer mixer(m_A, nullptr, m_Target);
    mixer.SetMode(mode);
    const auto drawsBefore = Stats().drawCalls;
    ASSERT_EQ(mixer.Mix(m_Device), S_OK);
    EXPECT_EQ(Stats().drawCalls - drawsBefore, 1u) << mode;
  }
}

TEST_F(TextureMixerTest, ACoordinatePastFiveShiftsAllFourVerticesInOneFrame) {
  TextureMixer mixer(m_A, m_B, m_Target);
  mixer.SetMoveSpeed1(D3DXVECTOR2(0, 0));
  // Push vertex 1's u past 5 through a big scale; the mixer's timer has not advanced, so dt is 0.
  mixer.m_ScaleA = 5.5f;
  mixer.SetTarget(m_Target);  // same size: the quad stays as built
  TextureMixer wide(m_A, m_B, nullptr);
  wide.m_ScaleA = 5.5f;
  wide.SetTarget(m_Target);
  ASSERT_EQ(wide.GetVertices()[1].uA, 5.5f);
  ASSERT_EQ(wide.Mix(m_Device), S_OK);
  const auto &v = wide.GetVertices();
  EXPECT_FLOAT_EQ(v[0].uA, -5.0f);
  EXPECT_FLOAT_EQ(v[1].uA, 0.5f);
  EXPECT_FLOAT_EQ(v[2].uA, 0.5f);
  EXPECT_FLOAT_EQ(v[3].uA, -5.0f);
  // v of vertex 3 (5.5) is past 5 as well.
  EXPECT_FLOAT_EQ(v[3].vA, 0.5f);
  EXPECT_FLOAT_EQ(v[1].uB, 1.0f);
}

}  // namespace
