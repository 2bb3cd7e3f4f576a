// The particle simulation: fixed steps with their leftovers, emission, the step of one particle, the atlas
// cells, the 44-byte vertices and the caps that keep the emission loop finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "../Support/ParamName.h"
#include "Engine/Graphics/EffectObjects/ParticleCollection.h"
#include "Engine/Graphics/EffectObjects/ParticleEmitter.h"
#include "Engine/Graphics/EffectObjects/ParticleRenderer.h"
#include "Engine/Scene/Object.h"

namespace {

// calls and steps run in parallel: steps[i] is what Simulate must return for calls[i]. The
// remainder is checked once, after the last call.
struct StepCase {
  const char *name;
  std::vector<float> calls;
  std::vector<int> steps;
  float remainder;
};

class SimulateSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(SimulateSteps, RunsWholeStepsAndKeepsTheRest) {
  CParticleRenderer system;
  // With an interval of 1000 seconds hardly any particles appear, so the case measures only the
  // splitting of time into steps.
  system.m_Settings.appearTimeFrom = system.m_Settings.appearTimeTo = 1000.0f;
  const StepCase &c = GetParam();
  for (std::size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(system.Simulate(c.calls[i]), c.steps[i]) << "call " << i;
  EXPECT_NEAR(system.m_Remainder, c.remainder, 1e-5f);
}

// Steps are 0.03 long. One second holds 33 of them, 0.99, and leaves 0.01; two calls of 0.02 add
// up to 0.04, which gives one step on the second call and again leaves 0.01.
INSTANTIATE_TEST_SUITE_P(
    Calls, SimulateSteps,
    ::testing::Values(StepCase{"short step keeps it", {0.02f}, {0}, 0.02f},
                      StepCase{"two short steps make one", {0.02f, 0.02f}, {0, 1}, 0.01f},
                      StepCase{"one second", {1.0f}, {33}, 0.01f},
                      StepCase{"exactly one step", {0.03f}, {1}, 0.0f},
                      StepCase{"nothing", {0.0f}, {0}, 0.0f}),
    [](const auto &info) { return ParamName(info.param.name); });

// 50 / 0.03 is 1666.67, so 1666 whole steps. If each call dropped its leftover, the result would
// be 50 × 33 = 1650.
TEST(ParticleSimulation, PrewarmOfFiftySecondsRuns1666Steps) {
  CParticleRenderer system;
  int steps = 0;
  for (int i = 0; i < 50; ++i) steps += system.Simulate(1.0f);
  EXPECT_EQ(steps, 1666);
}

// No drag, and a life of 100 seconds so that a particle outlasts a test unless the test shortens
// it. Equal from and to values take the chance out of a drawn range.
ParticleSettings StillSettings() {
  ParticleSettings s;
  s.gravity = -9.8f;
  s.airDrag = 0.0f;
  s.lifeTimeFrom = s.lifeTimeTo = 100.0f;
  return s;
}

TEST(ParticleSimulation, GravityLowersTheVerticalSpeedBy0294AStep) {
  ParticleSettings s = StillSettings();
  ParticleRecord record;
  // The seed lists the velocity first and the position second, followed by the starting size, its
  // growth per second, the starting angle and its turn per second.
  ParticleSeed seed{{1, 2, 3}, {0, 0, 0}, 1, 0, 0, 0};
  record.Init(seed, s);
  for (int i = 1; i <= 3; ++i) {
    record.Step(0.03f);
    // One step changes the speed by 9.8 × 0.03 = 0.294, so after three steps it is 3 - 0.882 =
    // 2.118. The sideways speed must stay as it was.
    EXPECT_NEAR(record.velocity.z, 3.0f - 0.294f * static_cast<float>(i), 1e-5f);
    EXPECT_FLOAT_EQ(record.velocity.x, 1.0f);
  }
}

TEST(ParticleSimulation, AirDragScalesTheVelocityAndThePositionFollows) {
  ParticleSettings s = StillSettings();
  s.gravity = 0.0f;
  s.airDrag = 0.5f;
  ParticleRecord record;
  record.Init(ParticleSeed{{10, 0, 0}, {0, 0, 0}, 1, 2, 0, 1}, s);
  record.Step(0.1f);
  // k = 1 - 0.1 × 0.5: velocity 9.5, position 0.95, size 1.2, angle 0.1.
  EXPECT_FLOAT_EQ(record.velocity.x, 9.5f);
  // The position moves with the velocity already slowed in this step: 0.1 × 9.5 = 0.95. Moving
  // before the drag is applied would give 1.0.
  EXPECT_FLOAT_EQ(record.position.x, 0.95f);
  EXPECT_FLOAT_EQ(record.drawnPosition.x, 0.95f);
  EXPECT_FLOAT_EQ(record.size, 1.2f);
  EXPECT_FLOAT_EQ(record.angle, 0.1f);
}

// The checks fall at ages 0.5, 2.0, 3.5 and 4.5 of a life of 4. Halfway through the fade-in alpha
// is 0.5 × 0.5 = 0.25, in the middle it holds the maximum of 0.5, and with half a second of the
// fade-out left it is 0.25 again. At 4.5 the life is over and the record is marked dead.
TEST(ParticleSimulation, FadesInHoldsFadesOutAndDies) {
  ParticleSettings s = StillSettings();
  s.gravity = 0.0f;
  s.startTransparenceTime = 1.0f;
  s.endTransparenceTime = 1.0f;
  s.lifeTimeFrom = s.lifeTimeTo = 4.0f;
  s.maxTransparence = 0.5f;
  ParticleRecord record;
  record.Init(ParticleSeed{{0, 0, 0}, {0, 0, 0}, 1, 0, 0, 0}, s);
  record.Step(0.5f);
  EXPECT_FLOAT_EQ(record.alpha, 0.25f);
  record.Step(1.5f);
  EXPECT_FLOAT_EQ(record.alpha, 0.5f);
  record.Step(1.5f);
  EXPECT_FLOAT_EQ(record.alpha, 0.25f);
  EXPECT_EQ(record.dead, 0);
  record.Step(1.0f);
  EXPECT_EQ(record.dead, 1);
}

// A fade time of zero must not be divided by. The particle is at full alpha from its first step,
// and full means 1 here because the maximum is left at its default.
TEST(ParticleSimulation, AZeroFadeSkipsThatRamp) {
  ParticleSettings s = StillSettings();
  s.startTransparenceTime = 0.0f;
  s.endTransparenceTime = 0.0f;
  ParticleRecord record;
  record.Init(ParticleSeed{{0, 0, 0}, {0, 0, 0}, 1, 0, 0, 0}, s);
  record.Step(0.03f);
  EXPECT_FLOAT_EQ(record.alpha, 1.0f);
}

TEST(ParticleEmission, AStepBelowTheIntervalOnlyAccumulates) {
  ParticleSettings s;
  s.appearTimeFrom = s.appearTimeTo = 0.1f;
  ParticleEmitter emitter(s);
  // The interval starts at 0: the first step emits at once and once more after the first drawn interval (0.1
  // passes 0.03).
  EXPECT_EQ(emitter.CountNewParticles(0.03f, 100), 2u);
  EXPECT_FLOAT_EQ(emitter.m_Interval, 0.1f);
  // The first call left nothing accumulated: after two more steps of 0.03 the sum is 0.06, not
  // 0.09. Both stay below the interval of 0.1, so nothing is emitted.
  EXPECT_EQ(emitter.CountNewParticles(0.03f, 100), 0u);
  EXPECT_EQ(emitter.CountNewParticles(0.03f, 100), 0u);
  EXPECT_FLOAT_EQ(emitter.m_AccumulatedTime, 0.06f);
  // 0.06 + 0.05 passes 0.1 once; the rest is dropped.
  EXPECT_EQ(emitter.CountNewParticles(0.05f, 100), 1u);
  EXPECT_FLOAT_EQ(emitter.m_AccumulatedTime, 0.0f);
  // A long step brings as many as intervals fit: 0.35 / 0.1 → 4 (0.1, 0.2, 0.3, 0.4 ≥ 0.35).
  EXPECT_EQ(emitter.CountNewParticles(0.35f, 100), 4u);
}

struct FactorCase {
  const char *name;
  float factor;
};

class EmissionCap : public ::testing::TestWithParam<FactorCase> {};

// Graphics quality 5 or more makes the appear-time factor 0 or negative: the loop must still end, and the slots
// never pass what the vertex buffer holds.
TEST_P(EmissionCap, AppearTimesOfZeroOrBelowFillUpToTheCapAndStop) {
  CParticleRenderer system;
  system.m_Settings.appearTimeFactor = GetParam().factor;
  // The appear times are scaled by hand with the same factor. For -4 they run from -0.04 to -0.2,
  // so adding up intervals can never catch up with the step, and only the cap ends the loop.
  system.m_Settings.appearTimeFrom = 0.01f * GetParam().factor;
  system.m_Settings.appearTimeTo = 0.05f * GetParam().factor;
  // A life of 1000 seconds keeps every slot occupied, so the count shows the cap itself and not a
  // balance between births and deaths.
  system.m_Settings.lifeTimeFrom = system.m_Settings.lifeTimeTo = 1000.0f;
  system.Simulate(0.03f);
  system.Simulate(0.03f);
  EXPECT_EQ(system.m_List->GetCount(), CParticleSimpleList::MaxParticles);
  // Another 33 steps or so on a full list must add nothing.
  system.Simulate(1.0f);
  EXPECT_EQ(system.m_List->GetCount(), CParticleSimpleList::MaxParticles);
}

INSTANTIATE_TEST_SUITE_P(Factors, EmissionCap,
                         ::testing::Values(FactorCase{"quality5", 0.0f}, FactorCase{"quality6", -1.0f},
                                           FactorCase{"quality9", -4.0f}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ParticleEmission, DeadSlotsAreReusedBeforeTheListGrows) {
  CParticleRenderer system;
  // This has to be a reference: the simulation reads its own settings, and a copy would leave them
  // unchanged.
  ParticleSettings &s = system.m_Settings;
  s.appearTimeFrom = s.appearTimeTo = 0.03f;
  s.lifeTimeFrom = s.lifeTimeTo = 0.05f;
  // With about one new particle a step, 200 steps would fill some 200 slots if the dead ones were
  // not taken again.
  for (int i = 0; i < 200; ++i) system.Simulate(0.03f);
  // One particle a step, each living two steps and dead the third: the slots stay few.
  EXPECT_LE(system.m_List->GetCount(), 4u);
  EXPECT_GE(system.m_List->GetCount(), 2u);
}

// Both radii are left at their defaults, which the test takes to be zero. The seed then starts
// exactly at the translation of the source's world matrix, with its whole speed of 3 along z,
// whatever the random numbers are.
TEST(ParticleEmission, ZeroRadiiStartAtTheSourceAndMoveStraightUp) {
  ParticleSettings s;
  s.moveSpeedFrom = s.moveSpeedTo = 3.0f;
  ParticleEmitter emitter(s);
  Object source("Source");
  D3DXMatrixTranslation(&source.m_WorldMatrix, 5, 6, 7);
  emitter.m_Source = &source;
  // A fixed random seed makes the same numbers come up in each run.
  std::srand(7);
  for (int i = 0; i < 20; ++i) {
    ParticleSeed seed;
    emitter.MakeSeed(seed);
    EXPECT_FLOAT_EQ(seed.position.x, 5.0f);
    EXPECT_FLOAT_EQ(seed.position.y, 6.0f);
    EXPECT_FLOAT_EQ(seed.position.z, 7.0f);
    EXPECT_FLOAT_EQ(seed.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(seed.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(seed.velocity.z, 3.0f);
  }
}

// No source is assigned, so the disc is centred on the origin and the distance can be measured
// from there. The small tolerances allow for rounding at the rim and for seeds very near the
// centre, where the product of offset and velocity is close to zero.
TEST(ParticleEmission, SeedsLieOnTheDiscAndSprayOutwards) {
  ParticleSettings s;
  ParticleEmitter emitter(s);
  emitter.m_AreaRadius = 10.0f;
  emitter.m_DispersionRadius = 1.0f;
  std::srand(11);
  for (int i = 0; i < 200; ++i) {
    ParticleSeed seed;
    emitter.MakeSeed(seed);
    const float r = std::hypot(seed.position.x, seed.position.y);
    EXPECT_LE(r, 10.0f + 1e-4f);
    // The horizontal velocity points the same way as the offset from the centre.
    EXPECT_GE(seed.position.x * seed.velocity.x + seed.position.y * seed.velocity.y, -1e-4f);
    EXPECT_GT(seed.velocity.z, 0.0f);
  }
}

// The pairs are column and row. Each of the 400 draws must land in one of the four cells, and
// afterwards every cell must have come up at least once. The grid is not set here, so the test
// depends on its default of two by two.
TEST(ParticleAtlas, FrameNumbersGoColumnFirst) {
  const std::pair<std::uint64_t, std::uint64_t> cells[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  CParticleRenderer owner;
  ParticleSettings s;
  s.owner = &owner;
  std::vector<int> seen(4, 0);
  std::srand(3);
  for (int i = 0; i < 400; ++i) {
    ParticleRecord record;
    record.Init(ParticleSeed{{0, 0, 0}, {0, 0, 0}, 1, 0, 0, 0}, s);
    bool known = false;
    for (int h = 0; h < 4; ++h)
      if (record.atlasColumn == cells[h].first && record.atlasRow == cells[h].second) {
        ++seen[std::size_t(h)];
        known = true;
      }
    EXPECT_TRUE(known);
  }
  for (int count : seen) EXPECT_GT(count, 0);
}

// A cell is half the texture wide and high, and the corners run from top left to top right, bottom
// right and bottom left. Corner 3 of cell (1, 1) has u = 1 / 2 = 0.5 and v = (1 + 1) / 2 = 1.
TEST(ParticleAtlas, CornersOfEachCell) {
  struct Corner {
    std::uint64_t c, r;
    int k;
    float u, v;
  };
  const Corner table[] = {{0, 0, 0, 0, 0},     {0, 0, 1, 0.5f, 0},    {0, 0, 2, 0.5f, 0.5f}, {0, 0, 3, 0, 0.5f},
                          {1, 0, 0, 0.5f, 0},  {1, 0, 2, 1, 0.5f},    {0, 1, 0, 0, 0.5f},    {0, 1, 2, 0.5f, 1},
                          {1, 1, 0, 0.5f, 0.5f}, {1, 1, 1, 1, 0.5f},  {1, 1, 2, 1, 1},       {1, 1, 3, 0.5f, 1}};
  for (const Corner &c : table) {
    const D3DXVECTOR2 uv = ParticleAtlasCorner(c.c, c.r, c.k);
    EXPECT_FLOAT_EQ(uv.x, c.u) << c.c << "," << c.r << " corner " << c.k;
    EXPECT_FLOAT_EQ(uv.y, c.v) << c.c << "," << c.r << " corner " << c.k;
  }
}

// The vertices go to the device as raw bytes, so a field that is moved, widened or padded would be
// read as something else. The sizes add up as 12 + 12 + 4 + 4 + 4 + 8 = 44.
TEST(ParticleVertices, LayoutIs44BytesInTheDeclarationsOrder) {
  EXPECT_EQ(sizeof(ParticleVertex), 44u);
  EXPECT_EQ(offsetof(ParticleVertex, position), 0u);
  EXPECT_EQ(offsetof(ParticleVertex, normal), 12u);
  EXPECT_EQ(offsetof(ParticleVertex, colour), 24u);
  EXPECT_EQ(offsetof(ParticleVertex, angle), 28u);
  EXPECT_EQ(offsetof(ParticleVertex, size), 32u);
  EXPECT_EQ(offsetof(ParticleVertex, uv), 36u);
  EXPECT_EQ(CParticleRenderer::VertexFormat, 594u);
}

TEST(ParticleVertices, LivingQuadsCarryTheirParticleAndDeadOnesCollapse) {
  CParticleSimpleList list;
  ParticleRecord alive;
  alive.drawnPosition = D3DXVECTOR3(1, 2, 3);
  alive.randomDirection = D3DXVECTOR3(0, 1, 0);
  alive.alpha = 0.999f;
  alive.angle = 0.25f;
  alive.size = 7.0f;
  alive.atlasColumn = 1;
  alive.atlasRow = 0;
  // The dead record is a copy that differs only in its flag, so any difference between the two
  // quads comes from that flag.
  ParticleRecord dead = alive;
  dead.dead = 1;
  list.m_Records = {alive, dead};
  std::vector<ParticleVertex> vertices(8);
  // These starting values cannot come from the particle. They show afterwards which fields
  // FillVertices wrote and which it left alone.
  for (ParticleVertex &v : vertices) v.size = -1.0f;
  for (int k = 4; k < 8; ++k) vertices[std::size_t(k)].angle = 42.0f;
  list.FillVertices(vertices.data());
  for (int k = 0; k < 4; ++k) {
    const ParticleVertex &v = vertices[std::size_t(k)];
    EXPECT_FLOAT_EQ(v.position[2], 3.0f);
    // The normal does not describe a surface here; it carries the particle's random direction.
    EXPECT_FLOAT_EQ(v.normal[1], 1.0f);
    // (int)(0.999 × 255) = 254, truncated.
    EXPECT_EQ(v.colour, 0xFEFFFFFFu);
    // Each corner adds a quarter turn to the particle's angle, so corner 3 holds 0.25 + 4.712 =
    // 4.962.
    EXPECT_NEAR(v.angle, 0.25f + 1.5707964f * float(k), 1e-5f);
    EXPECT_FLOAT_EQ(v.size, 7.0f);
    const D3DXVECTOR2 uv = ParticleAtlasCorner(1, 0, k);
    EXPECT_FLOAT_EQ(v.uv[0], uv.x);
    EXPECT_FLOAT_EQ(v.uv[1], uv.y);
  }
  for (int k = 4; k < 8; ++k) {
    // With size 0 all four corners fall on one point and the quad covers no pixels, so dead slots
    // can stay in the buffer.
    EXPECT_FLOAT_EQ(vertices[std::size_t(k)].size, 0.0f);
    EXPECT_FLOAT_EQ(vertices[std::size_t(k)].angle, 42.0f) << "a dead quad writes its sizes only";
  }
}

}  // namespace
