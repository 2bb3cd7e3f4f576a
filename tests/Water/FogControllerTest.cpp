// The fog controller: its points and bands from the tuning tree, the heading blend with its wrap-around, the
// band blend by pitch, and the angles of a viewing direction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Graphics/Water/FogController.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

// Checks how a fog controller turns a heading and a pitch into one colour and density. The fixture
// binds the controller to a tuning tree; tests write values through the tree's pointers and then
// call Notify, so the controller takes them over before Interpolate runs. Interpolate leaves its
// result in the controller, where GetColour and GetDensity read it.
constexpr float kPi = 3.14159265f;

float Deg(float d) { return FogController::DegToRad(d); }

class FogControllerTest : public ::testing::Test {
protected:
  void SetUp() override { m_Fog.Init(m_Tuning, "Fog.Controller", ""); }
  // The degrees pick the key and count from StartAngle, so with a StartAngle of 10 the key 0 lies
  // at heading 10. The one Notify on R is enough for the density as well.
  void SetPoint(int degrees, float r, float density) {
    const std::string p = "Fog.Controller.Points." + std::to_string(degrees);
    *m_Tuning.GetValuePtr(p + ".R", 0) = r;
    *m_Tuning.GetValuePtr(p + ".Density", 0) = density;
    m_Tuning.Notify(p + ".R");
  }
  TuningControl m_Tuning;
  // Declared after the tree it is bound to, so it is destroyed before it.
  FogController m_Fog;
};

TEST_F(FogControllerTest, WithoutKeysEightBlackPointsEvery45Degrees) {
  ASSERT_EQ(m_Fog.GetPoints().size(), 8u);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(m_Fog.GetPoints()[k].angle, Deg(45.0f * k), 1e-5f) << k;
    EXPECT_EQ(m_Fog.GetPoints()[k].colour, D3DXVECTOR4(0, 0, 0, 1)) << k;
    EXPECT_EQ(m_Fog.GetPoints()[k].density, 0.0f) << k;
  }
  // Nothing wrote these keys: Init itself adds them to the empty tree.
  EXPECT_TRUE(m_Tuning.Exists("Fog.Controller.Points.315.Density"));
  EXPECT_TRUE(m_Tuning.Exists("Fog.Controller.HorizHiAngle.Color.R"));
  EXPECT_TRUE(m_Tuning.Exists("Fog.Controller.HorizLowAngle.Density"));
}

TEST_F(FogControllerTest, AHeadingOnAPointGivesThatPoint) {
  SetPoint(90, 0.5f, 0.25f);
  SetPoint(135, 1.0f, 1.0f);
  m_Fog.Interpolate(Deg(90), 0.0f);
  EXPECT_NEAR(m_Fog.GetColour().x, 0.5f, 1e-5f);
  EXPECT_NEAR(m_Fog.GetDensity(), 0.25f, 1e-5f);
  m_Fog.Interpolate(Deg(112.5f), 0.0f);
  // 112.5 is halfway from 90 to 135, so red is halfway from 0.5 to 1.0.
  EXPECT_NEAR(m_Fog.GetColour().x, 0.75f, 1e-4f);
}

TEST_F(FogControllerTest, BetweenTheLastAndTheFirstPointTheBlendWrapsAround) {
  *m_Tuning.GetValuePtr("Fog.Controller.StartAngle", 0) = 10.0f;
  m_Tuning.Notify("Fog.Controller.StartAngle");
  SetPoint(0, 1.0f, 1.0f);    // at 10 degrees
  SetPoint(315, 0.0f, 0.0f);  // at 325 degrees
  // 345 degrees lies halfway from 325 round to 370 (10).
  m_Fog.Interpolate(Deg(347.5f), 0.0f);
  EXPECT_NEAR(m_Fog.GetColour().x, 0.5f, 1e-3f);
  // Past the wrap 2.5 counts as 362.5, which is 37.5 of the 45 degrees from 325 to 370, hence 5/6
  // of the first point's red.
  m_Fog.Interpolate(Deg(2.5f), 0.0f);
  EXPECT_NEAR(m_Fog.GetColour().x, 5.0f / 6.0f, 1e-3f);
}

TEST_F(FogControllerTest, AStartAngleOf360IsTheSameAs0) {
  *m_Tuning.GetValuePtr("Fog.Controller.StartAngle", 0) = 360.0f;
  m_Tuning.Notify("Fog.Controller.StartAngle");
  for (int k = 0; k < 8; ++k) {
    const float a = m_Fog.GetPoints()[k].angle;
    const float expected = Deg(45.0f * k);
    // An angle one full turn higher names the same heading, so both forms pass.
    EXPECT_TRUE(std::fabs(a - expected) < 1e-4f || std::fabs(a - expected - 2 * kPi) < 1e-4f) << k << " " << a;
  }
}

TEST_F(FogControllerTest, PointsAtOneAngleDoNotDivideByZero) {
  FogController fog;
  fog.Init(m_Tuning, "Same", "");
  // All eight points share angle 0, so the gaps between neighbours are zero; distinct reds show
  // which point wins at that heading.
  for (int k = 0; k < 8; ++k) fog.SetPoint(k, 0.0f, D3DXVECTOR4(0.1f * k, 0, 0, 1), 0.1f * k);
  for (float heading : {0.0f, 1.0f, 3.0f, 6.0f}) {
    fog.Interpolate(heading, 0.0f);
    EXPECT_FALSE(std::isnan(fog.GetColour().x)) << heading;
    EXPECT_FALSE(std::isnan(fog.GetDensity())) << heading;
  }
  fog.Interpolate(0.0f, 0.0f);
  EXPECT_NEAR(fog.GetColour().x, 0.0f, 1e-6f);
}

TEST_F(FogControllerTest, LookingUpReachesTheHighBand) {
  *m_Tuning.GetValuePtr("Fog.Controller.HorizHiAngle.MinAngle", 0) = 10.0f;
  *m_Tuning.GetValuePtr("Fog.Controller.HorizHiAngle.MaxAngle", 0) = 30.0f;
  *m_Tuning.GetValuePtr("Fog.Controller.HorizHiAngle.Color.B", 0) = 1.0f;
  *m_Tuning.GetValuePtr("Fog.Controller.HorizHiAngle.Density", 0) = 2.0f;
  m_Tuning.Notify("Fog.Controller.HorizHiAngle.MinAngle");
  m_Tuning.Notify("Fog.Controller.HorizHiAngle.Density");
  float heading = 0, pitch = 0;
  FogController::AnglesFromDirection(0, 0, 1, heading, pitch);
  // Up is negative pitch. A vertical direction has no horizontal part, so its heading is given as
  // 0.
  EXPECT_NEAR(pitch, -kPi / 2, 1e-5f);
  EXPECT_EQ(heading, 0.0f);
  m_Fog.Interpolate(heading, pitch);
  EXPECT_NEAR(m_Fog.GetColour().z, 1.0f, 1e-5f);
  EXPECT_NEAR(m_Fog.GetDensity(), 2.0f, 1e-5f);
  // Halfway into the band.
  m_Fog.Interpolate(0.0f, -Deg(20));
  // With the band from 10 to 30 degrees, 20 gives (20 - 10) / (30 - 10) = 0.5 of its blue; the
  // points themselves have none.
  EXPECT_NEAR(m_Fog.GetColour().z, 0.5f, 1e-4f);
  // Bands of zero width below: no blend above the horizon.
  m_Fog.Interpolate(0.0f, Deg(-5));
  EXPECT_NEAR(m_Fog.GetColour().z, 0.0f, 1e-6f);
}

TEST_F(FogControllerTest, HeadingsOfViewingDirections) {
  struct Case {
    float x, y, z, heading;
  };
  // Headings grow from +x towards -y, so +y comes out as 270 and not 90.
  for (const Case &c : {Case{1, 0, 0, 0}, Case{0, 1, 0, 270}, Case{-1, 0, 0, 180}, Case{0, -1, 0, 90},
                        Case{0, 0, -1, 0}}) {
    float heading = 0, pitch = 0;
    FogController::AnglesFromDirection(c.x, c.y, c.z, heading, pitch);
    EXPECT_NEAR(heading, Deg(c.heading), 1e-4f) << c.x << "," << c.y;
  }
}

TEST_F(FogControllerTest, AnglesNormalise) {
  EXPECT_NEAR(FogController::NormalizeAngle(-0.5f), 2 * kPi - 0.5f, 1e-5f);
  EXPECT_NEAR(FogController::NormalizeAngle(7.0f), 7.0f - 2 * kPi, 1e-5f);
  // The way forward from 6.0 to 0.5 passes the full turn, about 0.78, and is not the negative
  // difference.
  EXPECT_NEAR(FogController::ForwardAngle(6.0f, 0.5f), 0.5f + 2 * kPi - 6.0f, 1e-5f);
  EXPECT_NEAR(FogController::ForwardAngle(0.5f, 6.0f), 5.5f, 1e-5f);
}

}  // namespace
