// Vertex noise, vertex jitter, noise scaling and the noise itself, on the test clock.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SceneExtrasFixture.h"

#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/VertexNoiseModifiers.h"
#include "Engine/Scene/CameraView.h"
#include "Engine/Scene/NoiseModifiers.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/OpenSimplex2.h"

namespace {

// The comma expression switches the timer to test mode while globals are initialised, before any
// test runs, and then yields true.
const bool kTestTimer = (SetTimerMode(TIMER_MODE_TEST), true);

// A camera view that stays at one position, so the distance to the object is known exactly.
class FixedView : public ICameraView {
public:
  explicit FixedView(const D3DXVECTOR3& position) : m_Position(position) { D3DXMatrixIdentity(&m_World); }
  const D3DXVECTOR3& GetViewPosition() override { return m_Position; }
  const D3DXVECTOR3& GetViewUp() override { return m_Up; }
  const D3DXMATRIX& GetViewWorldMatrix() override { return m_World; }
  bool IsViewAxisSwapped() override { return false; }
  void RefreshView() override {}
  D3DXVECTOR3 m_Position, m_Up{0, 0, 1};
  D3DXMATRIX m_World;
};

// Reads the position from the first 12 bytes of every vertex, stepping by the mesh's stride so
// that other vertex data is passed over.
std::vector<D3DXVECTOR3> Positions(Mesh& mesh) {
  std::vector<D3DXVECTOR3> out(mesh.m_VertexCount);
  const BYTE* data = mesh.m_VertexBuffer->Lock(false);
  for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i].x, data + i * mesh.m_Stride, 12);
  return out;
}

// Overwrites only the position and leaves the rest of the vertex alone. The index is not checked
// against the vertex count.
void SetPosition(Mesh& mesh, std::size_t i, const D3DXVECTOR3& p) {
  std::memcpy(mesh.m_VertexBuffer->Lock(true) + i * mesh.m_Stride, &p.x, 12);
}

// Modifiers skip a timer time they have already handled, so a test has to tick before each Apply
// that should take effect.
void Tick() { GetGlobalTimer()->Tick(); }

class NoiseModifiers : public SceneExtrasTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(kTestTimer);
    SceneExtrasTest::SetUp();
    m_Box = Geometry("WallOccluder");  // at the origin, so its pivot is the origin
    ASSERT_FALSE(m_Box->m_Meshes.empty());
    m_Mesh = m_Box->m_Meshes[0].Get();
  }
  void TearDown() override {
    // Tests install views that live on their own stack, so none may remain current after the test.
    SetCurrentCameraView(nullptr);
    SceneExtrasTest::TearDown();
  }
  GeomObject* m_Box = nullptr;
  Mesh* m_Mesh = nullptr;
};

}  // namespace

// Recomputes the displacement of every vertex from the rest positions, so the order of noise
// arguments is checked too.
TEST_F(NoiseModifiers, VertexNoiseFollowsTheFormulaAndSkipsARepeatedFrame) {
  const std::vector<D3DXVECTOR3> rest = Positions(*m_Mesh);
  MaxNoiseModifier noise;
  const float strength[3] = {0.5f, 0.25f, 1.0f};
  noise.SetParameters(0.7f, 2.0f, 0.3f, strength, false);
  Tick();
  noise.Apply(*m_Box);
  // The buffer is about to be rewritten every frame, so Apply has turned it into a dynamic one.
  EXPECT_TRUE(m_Mesh->GetBufferUsage() & D3DUSAGE_DYNAMIC);
  const std::vector<D3DXVECTOR3> moved = Positions(*m_Mesh);
  // The phase 0.3 is added to the modifier's own running time.
  const float t = 0.3f + noise.m_Time;
  EXPECT_GT(noise.m_Time, 0.0f);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // The noise is sampled at scaled rest positions, and each axis uses the two other coordinates:
    // x moves by noise taken at y and z.
    const D3DXVECTOR3 s = rest[i] * 0.7f;
    EXPECT_FLOAT_EQ(moved[i].x, rest[i].x + OpenSimplex2(s.y, s.z, t) * 0.5f);
    EXPECT_FLOAT_EQ(moved[i].y, rest[i].y + OpenSimplex2(s.x, s.z, t) * 0.25f);
    EXPECT_FLOAT_EQ(moved[i].z, rest[i].z + OpenSimplex2(s.x, s.y, t) * 1.0f);
  }
  // The same timer time again: nothing changes, not even the noise time.
  const float time = noise.m_Time;
  // A marker no displacement would produce: if the repeated Apply wrote to the buffer, it would
  // disappear.
  SetPosition(*m_Mesh, 0, D3DXVECTOR3(9, 9, 9));
  noise.Apply(*m_Box);
  EXPECT_EQ(noise.m_Time, time);
  EXPECT_EQ(Positions(*m_Mesh)[0], D3DXVECTOR3(9, 9, 9));

  // No strength, no displacement: the undeformed positions come back.
  noise.SetStrength(0, 0, 0);
  Tick();
  noise.Apply(*m_Box);
  // The result comes from the stored rest positions; otherwise the marker at vertex 0 would
  // survive.
  EXPECT_EQ(Positions(*m_Mesh), rest);
}

TEST_F(NoiseModifiers, TheCameraDistanceFadesTheDisplacement) {
  const std::vector<D3DXVECTOR3> rest = Positions(*m_Mesh);
  struct Case {
    float distance;
    float factor;  // -1: the modifier does not run
  };
  // The fade runs from full strength at distance 0 to none at 100, so 50 gives 0.5. At 100 and
  // beyond the mesh is not touched at all.
  for (const Case c : {Case{0, 1}, Case{50, 0.5f}, Case{100, -1}, Case{150, -1}}) {
    SCOPED_TRACE(c.distance);
    // A new modifier takes the mesh as it finds it for its rest shape, so the displacement of the
    // previous case has to be undone first.
    for (std::size_t i = 0; i < rest.size(); ++i) SetPosition(*m_Mesh, i, rest[i]);
    FixedView view(D3DXVECTOR3(c.distance, 0, 0));
    SetCurrentCameraView(&view);
    MaxNoiseModifier noise;
    noise.SetStrength(1, 1, 1);
    noise.SetCameraFade(true, 0, 100);
    Tick();
    noise.Apply(*m_Box);
    const std::vector<D3DXVECTOR3> moved = Positions(*m_Mesh);
    const float t = noise.m_Time;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const float expected = c.factor < 0 ? rest[i].x : rest[i].x + OpenSimplex2(rest[i].y, rest[i].z, t) * c.factor;
      EXPECT_FLOAT_EQ(moved[i].x, expected);
    }
  }
  // Fading with no camera: nothing moves.
  SetCurrentCameraView(nullptr);
  for (std::size_t i = 0; i < rest.size(); ++i) SetPosition(*m_Mesh, i, rest[i]);
  MaxNoiseModifier noise;
  noise.SetStrength(1, 1, 1);
  noise.SetCameraFade(true, 0, 100);
  Tick();
  noise.Apply(*m_Box);
  EXPECT_EQ(Positions(*m_Mesh), rest);
}

TEST_F(NoiseModifiers, DistanceFalloffWeighsByTheSquaredDistance) {
  // Distances from the pivot are 0, 4 and 2. The other vertices lie at distance 1, so 4 stays the
  // largest.
  SetPosition(*m_Mesh, 0, D3DXVECTOR3(0, 0, 0));
  SetPosition(*m_Mesh, 1, D3DXVECTOR3(4, 0, 0));
  SetPosition(*m_Mesh, 2, D3DXVECTOR3(2, 0, 0));
  for (std::size_t i = 3; i < m_Mesh->m_VertexCount; ++i) SetPosition(*m_Mesh, i, D3DXVECTOR3(0, 1, 0));
  MaxNoiseModifier noise;
  noise.SetDistanceFalloff(true);
  // Called directly so that the records can be examined before anything has moved.
  noise.Initialise(*m_Box);
  ASSERT_EQ(noise.m_Records.size(), 1u);
  EXPECT_FLOAT_EQ(noise.m_Records[0][0].weight, 0.0f);
  EXPECT_FLOAT_EQ(noise.m_Records[0][1].weight, 1.0f);
  // The weight is the squared distance over the largest squared distance: 4 / 16 = 0.25.
  EXPECT_FLOAT_EQ(noise.m_Records[0][2].weight, 0.25f);
  // A new phase rebuilds the records from the positions taken the first time.
  noise.SetPhase(1.0f);
  // Changing the phase only marks the records as out of date; the next Apply rebuilds them.
  EXPECT_FALSE(noise.m_Initialised);
  noise.SetStrength(1, 1, 1);
  Tick();
  noise.Apply(*m_Box);
  // Vertex 0 has weight 0 and stays where it is even at full strength.
  EXPECT_EQ(Positions(*m_Mesh)[0], D3DXVECTOR3(0, 0, 0));

  // Other kinds of object are left alone.
  Object plain("Plain");
  // There is nothing to compare here; the call only has to return without treating the object as
  // geometry.
  noise.Apply(plain);
}

TEST_F(NoiseModifiers, JitterStaysWithinItsOffsetsAndSparesThePivot) {
  // A fixed seed makes the random offsets the same on every run.
  std::srand(7);
  SetPosition(*m_Mesh, 0, D3DXVECTOR3(0, 0, 0));  // the pivot of an object at the origin
  const std::vector<D3DXVECTOR3> rest = Positions(*m_Mesh);
  // The first three arguments are the largest offsets for x, y and z. An offset of 0 switches its
  // axis off.
  VertexJitterModifier jitter(0.5f, 0.0f, 0.25f, 0.001f, 0.002f);
  EXPECT_TRUE(jitter.m_AxisEnabled[0]);
  EXPECT_FALSE(jitter.m_AxisEnabled[1]);
  // Many frames would reveal offsets that add up: each one has to be measured from the rest
  // position, not from the previous frame.
  for (int frame = 0; frame < 200; ++frame) {
    Tick();
    jitter.Apply(*m_Box);
    const std::vector<D3DXVECTOR3> now = Positions(*m_Mesh);
    ASSERT_EQ(now[0], rest[0]);
    for (std::size_t i = 1; i < now.size(); ++i) {
      EXPECT_EQ(now[i].y, rest[i].y);
      EXPECT_LE(std::fabs(now[i].x - rest[i].x), 0.5f + 1e-5f);
      EXPECT_LE(std::fabs(now[i].z - rest[i].z), 0.25f + 1e-5f);
    }
  }
  // The limits above would also hold if nothing ever moved, so at least one vertex must have left
  // its rest position.
  bool moved = false;
  const std::vector<D3DXVECTOR3> last = Positions(*m_Mesh);
  for (std::size_t i = 1; i < last.size(); ++i) moved = moved || last[i].x != rest[i].x;
  EXPECT_TRUE(moved);
}

TEST_F(NoiseModifiers, NoiseScalingScalesInTheObjectsOwnSpace) {
  CNoiseScaling scaling;
  scaling.m_XOn = scaling.m_YOn = scaling.m_ZOn = true;
  scaling.m_RangeMode = true;
  scaling.m_Signed = false;
  for (int a = 0; a < 3; ++a) {
    scaling.m_Minima[a] = 2.0f;
    scaling.m_Amplitudes[a] = 2.0f;  // the range 2..2: a scale of exactly 2
  }
  // Set beforehand to show that Apply clears the flag once the object's matrix changes.
  m_Box->m_Static = true;
  D3DXMatrixTranslation(&m_Box->m_WorldMatrix, 5, 0, 0);
  scaling.Apply(*m_Box);
  EXPECT_FLOAT_EQ(m_Box->m_WorldMatrix._11, 2.0f);
  EXPECT_FLOAT_EQ(m_Box->m_WorldMatrix._33, 2.0f);
  // The scale acts before the world matrix, so the translation stays 5. Scaling in world space
  // would have made it 10.
  EXPECT_FLOAT_EQ(m_Box->m_WorldMatrix._41, 5.0f);
  EXPECT_FALSE(m_Box->m_Static);
  EXPECT_EQ(scaling.GetName(), "NoiseScaling");
}

TEST(Noise, IsBoundedSmoothAndRepeatable) {
  float largest = 0.0f, steepest = 0.0f;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      for (int k = 0; k < 10; ++k) {
        // The steps are uneven so that the 16000 samples do not keep falling on the same spots of
        // the noise lattice.
        const float x = i * 0.173f - 3.0f, y = j * 0.219f + 1.0f, z = k * 0.31f;
        const float v = OpenSimplex2(x, y, z);
        largest = std::max(largest, std::fabs(v));
        // Estimates the slope along x from a step of 0.001; a jump in the noise would show up as a
        // very large value.
        steepest = std::max(steepest, std::fabs(OpenSimplex2(x + 1e-3f, y, z) - v) / 1e-3f);
        ASSERT_EQ(v, OpenSimplex2(x, y, z));
      }
  EXPECT_LE(largest, 1.05f);
  // Noise that is nearly flat would pass the upper limits, so some sample has to exceed 0.5.
  EXPECT_GT(largest, 0.5f);
  EXPECT_LT(steepest, 10.0f);

  // With all strengths at 0 the point must come back exactly, without rounding.
  const NoiseDisplaceParameters still{1.0f, 2.0f, {0, 0, 0}};
  EXPECT_EQ(NoiseDisplacePoint(D3DXVECTOR3(1, 2, 3), still, 4.0f), D3DXVECTOR3(1, 2, 3));
  const NoiseDisplaceParameters moving{0.5f, 2.0f, {1, 2, 3}};
  const D3DXVECTOR3 p = NoiseDisplacePoint(D3DXVECTOR3(1, 2, 3), moving, 4.0f);
  // The point (1, 2, 3) times 2 gives (2, 4, 6), and time 4 times 0.5 gives 2. For x the noise is
  // taken at y and z, hence (4, 6, 2), and multiplied by strength 1.
  EXPECT_FLOAT_EQ(p.x, 1 + OpenSimplex2(4, 6, 2));
  EXPECT_FLOAT_EQ(p.y, 2 + OpenSimplex2(2, 6, 2) * 2);
  EXPECT_FLOAT_EQ(p.z, 3 + OpenSimplex2(2, 4, 2) * 3);
}
