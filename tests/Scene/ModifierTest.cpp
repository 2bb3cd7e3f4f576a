/*
 * Checks the modifiers that change an object's world matrix: a steady rotation and noise-driven
 * rotation and translation. Each test sets timers and parameters directly, calls Apply or
 * Evaluate, and compares the result with a matrix or a Noise3D value computed in the test. Time
 * comes from SetTime or from AdvanceGlobalTime, so no test waits for a real clock. Matrices use
 * row vectors: the left factor of a product acts first.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Engine/Scene/NoiseModifiers.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RotationModifier.h"
#include "Engine/Utils/ImprovedNoise.h"
#include "ObjectTestSupport.h"

namespace {

using SceneTest::Translation;

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(static_cast<const float*>(a)[i], static_cast<const float*>(b)[i], 1e-5f) << i;
}

// Overrides nothing but Apply, so GetName shows the default of the base class.
class Plain : public ObjectModifier {
public:
  void Apply(Object&) override {}
};

}  // namespace

TEST(ObjectModifiers, NamesOfTheKinds) {
  EXPECT_EQ(Plain().GetName(), "Undefined");
  EXPECT_EQ(CRotationModifier().GetName(), "Undefined");
  EXPECT_EQ(CNoiseRotation().GetName(), "NoiseRotation");
  EXPECT_EQ(CNoiseTranslation().GetName(), "NoiseTranslation");
  // Owned through the base: the concrete destructor runs.
  std::shared_ptr<ObjectModifier> owned = std::make_shared<CNoiseTranslation>();
  EXPECT_EQ(owned->GetName(), "NoiseTranslation");
}

TEST(RotationModifier, HalfATurnASecondAndTheAngleWraps) {
  CRotationModifier spin;
  // The timer's local time is used directly as the angle in radians, so a speed of pi gives half a
  // turn for each second of global time.
  spin.m_Timer.SetSpeed(static_cast<float>(M_PI));
  spin.m_Axis = CRotationModifier::AxisZ;
  Object object("Wheel");
  spin.m_Timer.SetTime(0.0f);
  SceneTest::AdvanceGlobalTime(1.0);
  spin.Apply(object);
  EXPECT_NEAR(spin.m_Angle, M_PI, 1e-5);
  D3DXMATRIX half;
  D3DXMatrixRotationZ(&half, static_cast<float>(M_PI));
  ExpectNear(object.m_WorldMatrix, half);

  // Just below a full turn the angle is kept; 0.01 past it the angle must be 0.01, not 6.29. The
  // timer itself isn't wrapped by the test, so the modifier has to do it.
  spin.m_Timer.SetTime(6.2831854820251465f - 0.01f);
  spin.Apply(object);
  EXPECT_NEAR(spin.m_Angle, 6.2731854820251465, 1e-5);
  spin.m_Timer.SetTime(6.2831854820251465f + 0.01f);
  spin.Apply(object);
  EXPECT_NEAR(spin.m_Angle, 0.01, 1e-5);
}

TEST(RotationModifier, ModesCombineWithTheRightFrame) {
  D3DXMATRIX quarter;
  D3DXMatrixRotationZ(&quarter, static_cast<float>(M_PI / 2));
  const D3DXMATRIX local = Translation(1, 0, 0), parentWorld = Translation(0, 5, 0), world = local * parentWorld;
  struct Case {
    int mode;
    D3DXMATRIX expected;
  };
  // The object's origin starts at (1, 5, 0), and a quarter turn takes x to y. Object mode leaves
  // the origin there, world mode swings it to (-5, 1, 0), and parent mode turns the local offset
  // to (0, 1, 0), which puts it at (0, 6, 0).
  const Case cases[] = {
      {CRotationModifier::ModeObject, quarter * world},   // turns in place
      {CRotationModifier::ModeWorld, world * quarter},    // swings about the world origin
      {CRotationModifier::ModeParent, local * quarter * parentWorld},
      {7, world},  // not a mode: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Object parent("Parent"), object("Arm");
    Object::AttachTo(&parent, &object);
    parent.m_WorldMatrix = parentWorld;
    object.m_LocalMatrix = local;
    object.m_WorldMatrix = world;
    object.m_Static = true;
    CRotationModifier spin;
    spin.m_Mode = c.mode;
    // Speed 0 holds the timer at the time set next, so the angle is a quarter turn whatever the
    // global clock does.
    spin.m_Timer.SetSpeed(0.0f);
    spin.m_Timer.SetTime(static_cast<float>(M_PI / 2));
    spin.Apply(object);
    ExpectNear(object.m_WorldMatrix, c.expected);
    // A modifier that moves an object must clear its static flag, or the next update would keep
    // the old world matrix. An unknown mode moves nothing and leaves the flag set.
    EXPECT_EQ(object.m_Static, c.mode == 7);
  }
  // Switched off: nothing at all.
  Object object("Still");
  CRotationModifier spin;
  spin.m_Off = true;
  spin.m_Timer.SetTime(1.0f);
  spin.Apply(object);
  EXPECT_EQ(spin.m_Angle, 0.0);
  ExpectNear(object.m_WorldMatrix, Translation(0, 0, 0));
}

TEST(NoiseCoord, ChannelsRangesAndOffsets) {
  Object object("Leaf");
  CNoiseTranslation noise;
  // The marker shows that the start offsets haven't been copied yet, so they can still be set
  // before the first evaluation.
  EXPECT_EQ(noise.m_Offsets[0], CNoiseCoord::OffsetsNotTaken);
  noise.m_StartOffsets[2] = 0.25f;
  noise.m_ZOn = true;
  noise.m_Amplitudes[2] = 2.0f;
  noise.m_Frequencies[0] = noise.m_Frequencies[1] = 1.0f;
  noise.m_Position[0] = 0.3f;
  noise.m_Position[1] = 0.7f;
  noise.m_TimerZ.SetTime(1.5f);
  const float raw = Noise3D(1.5f + 0.25f, 0.3f, 0.7f);
  // Gradient noise can be 0, and then the checks on z would pass without proving anything.
  ASSERT_NE(raw, 0.0f);

  // Only z is on: x and y stay 0 whether the range is signed or not.
  D3DXVECTOR3 v = noise.Evaluate(object);
  EXPECT_EQ(noise.m_Offsets[2], 0.25f);  // taken on the first evaluation
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 2.0f * raw);
  noise.m_Signed = false;
  v = noise.Evaluate(object);
  EXPECT_EQ(v.x, 0.0f);
  // The unsigned range maps -1..1 onto 0..1 before scaling. A channel that is off must skip this
  // step, or its 0 would turn into 0.5.
  EXPECT_FLOAT_EQ(v.z, 2.0f * (raw + 1.0f) * 0.5f);
  // Range mode maps onto minimum..maximum.
  noise.m_RangeMode = true;
  noise.m_Minima[2] = 10.0f;
  noise.m_Amplitudes[2] = 20.0f;
  noise.m_Factor = 0.5f;
  v = noise.Evaluate(object);
  // In range mode the amplitude slot holds the maximum: the span is 20 - 10 = 10. A raw noise of 0
  // would give 5 + 10 = 15, and the factor 0.5 makes it 7.5.
  EXPECT_FLOAT_EQ(v.z, 0.5f * (10.0f * (raw + 1.0f) * 0.5f + 10.0f));

  // The other channels read their own times and coordinates.
  CNoiseRotation turn;
  turn.m_XOn = turn.m_YOn = true;
  turn.m_Amplitudes[0] = turn.m_Amplitudes[1] = 1.0f;
  turn.m_Frequencies[0] = turn.m_Frequencies[1] = turn.m_Frequencies[2] = 1.0f;
  turn.m_Position[0] = 0.1f;
  turn.m_Position[1] = 0.2f;
  turn.m_Position[2] = 0.3f;
  turn.m_TimerX.SetTime(0.4f);
  turn.m_TimerY.SetTime(0.5f);
  v = turn.Evaluate(object);
  // The x channel samples (y, z, time) and the y channel (x, time, z), each with its own timer, so
  // swapped timers or coordinates give another value.
  EXPECT_FLOAT_EQ(v.x, Noise3D(0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(v.y, Noise3D(0.1f, 0.5f, 0.3f));
  EXPECT_EQ(v.z, 0.0f);
}

TEST(NoiseCoord, FactorFadesOverTheFadeTimer) {
  Object object("Leaf");
  CNoiseTranslation noise;
  noise.m_Fading = true;
  noise.m_FadeStart = 0.0f;
  noise.m_FadeTarget = 1.0f;
  // At speed 0.5 the fade takes two seconds: the factor is 0.5 after one and 1 after two. The
  // third second checks that it stops at the target and doesn't run on to 1.5.
  noise.m_FadeTimer.SetSpeed(0.5f);
  noise.m_FadeTimer.SetTime(0.0f);
  SceneTest::AdvanceGlobalTime(1.0);
  noise.Evaluate(object);
  EXPECT_FLOAT_EQ(noise.m_Factor, 0.5f);
  EXPECT_TRUE(noise.m_Fading);
  SceneTest::AdvanceGlobalTime(1.0);
  noise.Evaluate(object);
  EXPECT_EQ(noise.m_Factor, 1.0f);
  EXPECT_FALSE(noise.m_Fading);
  SceneTest::AdvanceGlobalTime(1.0);
  noise.Evaluate(object);
  EXPECT_EQ(noise.m_Factor, 1.0f);
}

TEST(NoiseModifiers, RotateInPlaceAndTranslateInWorldSpace) {
  Object object("Owl");
  object.m_WorldMatrix = Translation(0.3f, 0.6f, 0.9f);
  object.m_Static = true;

  CNoiseRotation turn;
  turn.m_XOn = turn.m_YOn = turn.m_ZOn = true;
  for (float& a : turn.m_Amplitudes) a = 1.0f;
  for (float& f : turn.m_Frequencies) f = 1.0f;
  turn.m_TimerX.SetTime(0.25f);
  turn.m_TimerY.SetTime(0.5f);
  turn.m_TimerZ.SetTime(0.75f);
  const float a = Noise3D(0.6f, 0.9f, 0.25f), b = Noise3D(0.3f, 0.5f, 0.9f), c = Noise3D(0.75f, 0.3f, 0.6f);
  turn.Apply(object);
  EXPECT_EQ(turn.m_Position[0], 0.3f);  // the noise follows the object's position
  D3DXMATRIX rx, ry, rz;
  D3DXMatrixRotationX(&rx, a);
  D3DXMatrixRotationY(&ry, b);
  D3DXMatrixRotationZ(&rz, c);
  // The turns act in the order y, x, z, and the translation comes last, so the object turns about
  // its own origin and keeps its position.
  ExpectNear(object.m_WorldMatrix, ry * rx * rz * Translation(0.3f, 0.6f, 0.9f));
  EXPECT_FALSE(object.m_Static);

  // Nothing enabled: every angle is 0 and the matrix is left exactly as it was.
  CNoiseRotation idle;
  const D3DXMATRIX before = object.m_WorldMatrix;
  idle.Apply(object);
  // Compared exactly: even a product with an identity rotation could change the last bits.
  EXPECT_EQ(object.m_WorldMatrix, before);

  CNoiseTranslation shake;
  shake.m_XOn = true;
  shake.m_Amplitudes[0] = 3.0f;
  shake.m_TimerX.SetTime(0.5f);
  // The frequencies keep their defaults, and the expected noise is sampled at 0, 0, so the
  // object's y of 2 and z of 3 don't enter into it.
  const float dx = 3.0f * Noise3D(0.0f, 0.0f, 0.5f);
  object.m_WorldMatrix = Translation(1, 2, 3);
  shake.Apply(object);
  ExpectNear(object.m_WorldMatrix, Translation(1 + dx, 2, 3));
}
