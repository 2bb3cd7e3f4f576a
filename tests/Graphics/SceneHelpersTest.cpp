/*
 * Checks the small scene helpers: drawing a texture placed by tuning values, creating a cleared
 * material, wrapping angles and listing an object tree. The texture tests read their results from
 * the draw-call count, the tuning values and the device states. The angle tests run from a table
 * of pairs, and the tree test compares the list with the expected visiting order.
 */
#include "Engine/Graphics/SceneHelpers.h"

#include <cmath>
#include <memory>
#include <vector>

#include "DeviceFixture.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/Node.h"

namespace {

using SceneHelpersTest = DeviceTest;

class TunedTexture : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Texture, nullptr), D3D_OK);
  }
  // The texture goes before the base class tears the device down; SetUp runs the other way round
  // because creating the texture needs m_Device.
  void TearDown() override {
    SAFE_RELEASE(m_Texture);
    DeviceTest::TearDown();
  }
  unsigned int Draw(const std::string &prefix) {
    const auto before = Stats().drawCalls;
    m_Device->BeginScene();
    DrawTunedTexture(m_Tuning, m_Texture, prefix);
    m_Device->EndScene();
    return static_cast<unsigned int>(Stats().drawCalls - before);
  }
  // FindOrCreate adds a missing name, so this must not be used to ask whether a name exists; the
  // tests use Exists for that.
  float Value(const std::string &name) { return m_Tuning.FindOrCreate(name).Value(0).value; }

  TuningControl m_Tuning;
  IDirect3DTexture9 *m_Texture = nullptr;
};

TEST_F(TunedTexture, UndefinedPrefixDrawsNothingAndLeavesEnableAtZero) {
  EXPECT_EQ(Draw("Debug.View"), 0u);
  EXPECT_TRUE(m_Tuning.Exists("Debug.View.Enable"));
  EXPECT_EQ(Value("Debug.View.Enable"), 0.0f);
  EXPECT_FALSE(m_Tuning.Exists("Debug.View.X")) << "nothing else is looked at while it is off";
}

TEST_F(TunedTexture, EnabledPrefixDrawsOnceWithTheDefaultsFilledIn) {
  m_Tuning.FindOrCreate("Debug.View.Enable").Value(0).Set(1.0f);
  EXPECT_EQ(Draw("Debug.View"), 1u);
  EXPECT_EQ(Value("Debug.View.X"), 200.0f);
  EXPECT_EQ(Value("Debug.View.Y"), 10.0f);
  EXPECT_EQ(Value("Debug.View.Width"), 300.0f);
  EXPECT_EQ(Value("Debug.View.Height"), 300.0f);
  EXPECT_EQ(Value("Debug.View.Alpha"), 255.0f);
  EXPECT_EQ(m_RD->GetCurrentLevel(), 0) << "the states are given back";
  EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 1u);
  // The same names with a final ".", and values of the file kept as they are.
  m_Tuning.FindOrCreate("Debug.View.Alpha").Value(0).Set(127.9f);
  EXPECT_EQ(Draw("Debug.View."), 1u);
  // A draw must not write the alpha back converted to a whole number: 127.9 stays 127.9.
  EXPECT_EQ(Value("Debug.View.Alpha"), 127.9f);
}

TEST_F(TunedTexture, NoTextureDrawsNothing) {
  m_Tuning.FindOrCreate("Debug.View.Enable").Value(0).Set(1.0f);
  // Draw passes m_Texture, so the null case opens the scene itself.
  m_Device->BeginScene();
  DrawTunedTexture(m_Tuning, nullptr, "Debug.View");
  m_Device->EndScene();
  EXPECT_EQ(Stats().drawCalls, 0u);
}

TEST_F(SceneHelpersTest, ClearedMaterialHasNoFixedFunctionColour) {
  std::unique_ptr<Material> material(CreateClearedMaterial());
  ASSERT_NE(material, nullptr);
  const D3DMATERIAL9 zero{};
  EXPECT_EQ(std::memcmp(&material->colours, &zero, sizeof zero), 0);
}

struct AngleCase {
  float angle;
  float wrapped;
};

class WrapAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(WrapAngleTest, IntoOneTurn) { EXPECT_NEAR(WrapAngle(GetParam().angle), GetParam().wrapped, 2e-6f); }

const float kPi = 3.14159265f;
// A full turn wraps to 0, not to itself: 6.2831855f, the float nearest to one turn, gives 0, and 7
// * kPi loses three turns and leaves kPi. Negative angles come back from the top, so -kPi / 2
// gives 3 * kPi / 2.
INSTANTIATE_TEST_SUITE_P(Angles, WrapAngleTest,
                         ::testing::Values(AngleCase{0.0f, 0.0f}, AngleCase{6.2831855f, 0.0f},
                                           AngleCase{-kPi / 2, 3 * kPi / 2}, AngleCase{7 * kPi, kPi},
                                           AngleCase{1.0f, 1.0f}, AngleCase{-6.2831855f - 1.0f, 6.2831855f - 1.0f}));

TEST(CollectObjectTreeTest, RootAloneAndLevelByLevel) {
  Object single("Single");
  std::vector<Object *> list;
  EXPECT_EQ(CollectObjectTree(&single, list), 1u);
  EXPECT_EQ(list, std::vector<Object *>{&single});

  Object root("Root"), child1("C1"), child2("C2"), grand1("G1"), grand2("G2");
  Object::AttachTo(&root, &child1);
  Object::AttachTo(&root, &child2);
  Object::AttachTo(&child1, &grand1);
  Object::AttachTo(&child2, &grand2);
  list.clear();
  EXPECT_EQ(CollectObjectTree(&root, list), 5u);
  // A depth-first walk would put grand1 before child2; here each level is finished before the next
  // starts.
  EXPECT_EQ(list, (std::vector<Object *>{&root, &child1, &child2, &grand1, &grand2}));
}

}  // namespace
