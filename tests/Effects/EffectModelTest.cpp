/*
 * Checks the value rules of EffectVariable and the way Technique owns, copies and applies its
 * variables. A variable takes its kind from the first scalar setter, while array setters override
 * the kind and clamp to a capacity. A technique maps names to shared variables, records which
 * passes use them, and lets pass states point at them, so copying has to redirect those pointers.
 * Tuning values reach the same variables by component name. No test here needs a device.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Tuning/TuningControl.h"

using effects_test::LogCapture;

TEST(EffectVariable, NewVariableIsEmptyWithIdentityMatrix) {
  EffectVariable v("Name", "Effect");
  EXPECT_EQ(v.kind, VK_NONE);
  EXPECT_EQ(v.dword, 0u);
  EXPECT_EQ(v.float4, D3DXVECTOR4(0, 0, 0, 0));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(v.matrix, identity);
  EXPECT_EQ(v.texture, nullptr);
  EXPECT_EQ(v.arrayCapacity, 0u);
}

// Once SetMatrix has fixed the kind, the later scalar setters are ignored entirely: neither the
// kind nor their own value fields change.
TEST(EffectVariable, StoringRuleKeepsTheFirstKind) {
  EffectVariable v;
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, 2, 3, 4);
  v.SetMatrix(m);
  v.SetFloat4(D3DXVECTOR4(1, 2, 3, 4));
  v.SetDword(7);
  EXPECT_EQ(v.kind, VK_MATRIX);
  EXPECT_EQ(v.matrix, m);
  EXPECT_EQ(v.float4, D3DXVECTOR4(0, 0, 0, 0));
  EXPECT_EQ(v.dword, 0u);
  // The array setters set their kind whatever it was.
  v.arrayCapacity = 4;
  D3DXVECTOR4 data[2];
  EXPECT_EQ(v.SetFloat4Array(data, 2), 2u);
  EXPECT_EQ(v.kind, VK_FLOAT4_ARRAY);
}

TEST(EffectVariable, ArraysOverCapacityAreClampedAndLogged) {
  // With capacity 8, a count of 10 keeps 8 and logs, while exactly 8 is still in range and stays
  // silent. A count of 0 keeps nothing but must still set the array kind.
  struct Case {
    bool matrices;
    std::uint64_t count, capacity, kept;
    const char *line;
  } cases[] = {
      {false, 10, 8, 8, "Error: constant float4 vector array too big (10 > 8) [Eff: Var]\n"},
      {false, 8, 8, 8, nullptr},
      {true, 5, 3, 3, "Error: constant float4x4 matrix array too big (5 > 3) [Eff: Var]\n"},
      {true, 0, 3, 0, nullptr},
  };
  for (const Case &c : cases) {
    LogCapture log;
    EffectVariable v("Var", "Eff");
    v.arrayCapacity = c.capacity;
    // One spare element keeps data() a real pointer even when the count is 0.
    std::vector<D3DXMATRIX> m(c.count + 1);
    std::vector<D3DXVECTOR4> f(c.count + 1);
    std::uint64_t kept = c.matrices ? v.SetFloat4x4Array(m.data(), c.count) : v.SetFloat4Array(f.data(), c.count);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(c.matrices ? v.matrixArrayCount : v.float4ArrayCount, c.kept);
    EXPECT_EQ(v.kind, c.matrices ? VK_MATRIX_ARRAY : VK_FLOAT4_ARRAY);
    if (c.line)
      EXPECT_TRUE(log.Has(c.line)) << log.Text();
    else
      EXPECT_FALSE(log.Has("too big"));
  }
}

TEST(Technique, RegisterKeepsFirstTuningNamesAndRecordsEveryPass) {
  Technique t;
  t.SetEffectName("Eff");
  t.RegisterVariable("Color", 0, "r", "g", "b", "a");
  // The second registration adds pass 2 to the usage set but must not replace the component names
  // given by the first.
  t.RegisterVariable("Color", 2, "x", "y", "z", "w");
  EXPECT_EQ(t.variables["Color"].paramX, "r");
  EXPECT_EQ(t.variables["Color"].paramW, "a");
  EXPECT_EQ(t.usage["Color"], (std::set<int>{0, 2}));
  EXPECT_EQ(t.GetVariable("Color")->effectName, "Eff");
}

TEST(Technique, MissingNamesGetVariableCreatesSetFloat4Logs) {
  LogCapture log;
  Technique t;
  t.SetEffectName("Eff");
  // Setting by an unknown name logs and creates nothing, unlike GetVariable below, which adds the
  // missing variable to the map.
  t.SetFloat4("Nope", D3DXVECTOR4(1, 1, 1, 1));
  EXPECT_TRUE(log.Has("Error: Can't find variable \"Nope\" in effect \"Eff\"\n"));
  EXPECT_TRUE(t.variables.empty());
  auto v = t.GetVariable("Made");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->name, "Made");
  EXPECT_FALSE(t.IsVariableUsed("Made"));
  // A variable that no pass uses takes no component.
  t.SetVariableComponent("Made", 1, 5.0f);
  EXPECT_EQ(v->kind, VK_NONE);
  // Registering an existing name marks it as used by pass 0 and keeps the same object, so v sees
  // the component written next. Index 1 is y, hence (0, 5, 0, 0).
  t.RegisterVariable("Made", 0);
  t.SetVariableComponent("Made", 1, 5.0f);
  EXPECT_EQ(v->float4, D3DXVECTOR4(0, 5, 0, 0));
}

TEST(Technique, DeepCopyHasOwnVariablesAndNewerId) {
  Technique source;
  source.SetEffectName("Eff");
  source.RegisterVariable("Tint", 0);
  source.GetVariable("Tint")->SetFloat4(D3DXVECTOR4(1, 2, 3, 4));
  Pass pass;
  // One state is bound to a named variable and the other, passed null, holds the literal 1. The
  // copy must treat the two differently.
  pass.AddRenderState(D3DRS_TEXTUREFACTOR, 0, source.GetVariable("Tint"));
  pass.AddRenderState(D3DRS_ZENABLE, 1, nullptr);
  source.passes.push_back(pass);

  Technique copy(source);
  EXPECT_GT(copy.GetId(), source.GetId());
  ASSERT_NE(copy.GetVariable("Tint"), source.GetVariable("Tint"));
  EXPECT_EQ(copy.GetVariable("Tint")->float4, D3DXVECTOR4(1, 2, 3, 4));
  // The copied pass must point at the copy's own Tint. Otherwise changing the copy would leave its
  // render state reading the source's value.
  EXPECT_EQ(copy.passes[0].renderStates[0].variable, copy.GetVariable("Tint"));
  // Literal states keep sharing their anonymous variable.
  EXPECT_EQ(copy.passes[0].renderStates[1].variable, source.passes[0].renderStates[1].variable);
  copy.GetVariable("Tint")->float4 = D3DXVECTOR4(9, 9, 9, 9);
  EXPECT_EQ(source.GetVariable("Tint")->float4, D3DXVECTOR4(1, 2, 3, 4));

  Technique assigned;
  std::uint64_t before = assigned.GetId();
  assigned = source;
  EXPECT_GT(assigned.GetId(), before);
  // Self-assignment must not clear the passes before copying them.
  assigned = assigned;
  EXPECT_EQ(assigned.passes.size(), 1u);
  std::uint64_t beforeReset = assigned.GetId();
  // Reset drops the passes and takes a newer id, as assignment does, but keeps the effect name.
  assigned.Reset();
  EXPECT_GT(assigned.GetId(), beforeReset);
  EXPECT_TRUE(assigned.passes.empty());
  EXPECT_EQ(assigned.effectName, "Eff");
}

TEST(Technique, ApplyPassOutOfRangeOnlyCallsBeforePass) {
  Technique t;
  int calls = 0;
  // The hook runs before the index is checked, so both -1 and 3 reach it although the technique
  // has no passes.
  t.beforePass = [&calls](Technique &) { ++calls; };
  t.ApplyPass(-1);
  t.ApplyPass(3);
  EXPECT_EQ(calls, 2);
}

TEST(Technique, TuningDrivesTheNamedComponents) {
  TuningControl tuning;
  tuning.FindOrCreate("Mat.red");
  *tuning.GetValuePtr("Mat.red", 0.0f) = 0.25f;
  Technique t;
  t.RegisterVariable("Color", 0, "red", "", "", "alpha");
  // The prefix and the component name form the tuning key: "Mat." and "red" read 0.25 into x.
  // "Mat.alpha" does not exist yet and is created by this call.
  t.ApplyTuning(tuning, "Mat.");
  EXPECT_EQ(t.GetVariable("Color")->float4, D3DXVECTOR4(0.25f, 0, 0, 0));
  EXPECT_TRUE(tuning.Exists("Mat.alpha"));

  Technique current;
  current.RegisterVariable("Color", 0);
  Technique *target = nullptr;
  // The target is asked for at each change rather than at binding time, so it may be null now and
  // set later. The names come from t, but the value lands in the variable called "Color" of
  // whichever technique is current.
  t.BindTuning([&target] { return target; }, tuning, "Mat.");
  tuning.NotifyChanged("Mat.red", 0.5f);  // no current technique: nothing happens
  target = &current;
  tuning.NotifyChanged("Mat.alpha", 0.75f);
  EXPECT_EQ(current.GetVariable("Color")->float4.w, 0.75f);
}
