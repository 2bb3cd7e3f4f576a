/*
 * Checks how TuningControl ties named float parameters to handlers. Bind calls its handler at once
 * with the current values, and later calls come through Notify, NotifyChanged and NotifyAll; the
 * handlers write into local lists or counters that the tests compare. Because of that first call,
 * many tests clear their records after binding and before the step they measure. The later tests
 * take bindings away by name pattern, or move them to other names with AddRedirect. Each test
 * builds its own control, so nothing carries over between them.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Tuning/TuningControl.h"

namespace {

// Keeps each panel change as "name=value", with the value cut to a whole number, so 3.0 under
// Fog.Mode becomes "Fog.Mode=3".
struct Recorder : TuningControl::CChangeHandler {
  bool OnTuningChanged(const std::string &name, float *value) override {
    calls.push_back(name + "=" + std::to_string(static_cast<int>(*value)));
    return true;
  }
  std::vector<std::string> calls;
};

// Values are cut to whole numbers because to_string of a float would give "5.000000" for 5.
// Fractions are lost, so tests that care about them compare floats instead.
std::string Args(std::initializer_list<float> values) {
  std::string text;
  for (float v : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(static_cast<int>(v));
  }
  return text;
}

} // namespace

TEST(TuningBindings, BindCallsAtOnceWithCurrentValuesInNameOrder) {
  TuningControl tuning;
  *tuning.GetValuePtr("A", 1.0f) = 1.0f;
  *tuning.GetValuePtr("B", 2.0f) = 2.0f;
  std::vector<std::string> calls;
  tuning.Bind("A", "B", [&](float a, float b) { calls.push_back(Args({a, b})); });
  EXPECT_EQ(calls, (std::vector<std::string>{"1,2"}));

  // A change of B with x: the handler gets the current values of both, not x twice.
  *tuning.GetValuePtr("B", 0.0f) = 5.0f;
  // The stored B is 5 while 9 is passed. The two-parameter handler gets the 5, so a caller has to
  // store a new value before notifying if such bindings are to see it.
  tuning.NotifyChanged("B", 9.0f);
  EXPECT_EQ(calls.back(), "1,5");
}

TEST(TuningBindings, MissingParametersAreCreatedLastNameFirstAndUsed) {
  TuningControl tuning;
  std::vector<float> seen;
  // None of the names exists yet; Bind creates them with the value 0 and marks them used. The
  // leaves keep their order of creation, which is how the loop below can see that c was made
  // first.
  tuning.Bind("P.a", "P.b", "P.c", [&](float a, float b, float c) { seen = {a, b, c}; });
  EXPECT_EQ(seen, (std::vector<float>{0, 0, 0}));
  std::vector<std::string> order;
  for (const auto &leaf : tuning.Root().FindBranch("P")->Leaves()) {
    order.push_back(leaf.Name());
    EXPECT_TRUE(leaf.Value(0).used);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(TuningBindings, EveryArityReceivesItsValues) {
  TuningControl tuning;
  const char *names[] = {"v.1", "v.2", "v.3", "v.4", "v.5"};
  // Parameter v.i holds the value i, so a swapped or repeated argument shows in the joined text.
  for (int i = 0; i < 5; ++i) {
    *tuning.GetValuePtr(names[i], 0.0f) = static_cast<float>(i + 1);
  }
  std::vector<std::string> calls;
  tuning.Bind("v.1", [&](float a) { calls.push_back(Args({a})); });
  tuning.Bind("v.1", "v.2", [&](float a, float b) { calls.push_back(Args({a, b})); });
  tuning.Bind("v.1", "v.2", "v.3", [&](float a, float b, float c) { calls.push_back(Args({a, b, c})); });
  tuning.Bind("v.1", "v.2", "v.3", "v.4",
              [&](float a, float b, float c, float d) { calls.push_back(Args({a, b, c, d})); });
  tuning.Bind("v.1", "v.2", "v.3", "v.4", "v.5",
              [&](float a, float b, float c, float d, float e) { calls.push_back(Args({a, b, c, d, e})); });
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "1,2", "1,2,3", "1,2,3,4", "1,2,3,4,5"}));

  // A panel change of v.1: arity 1 first with the given value, then the others with current values.
  calls.clear();
  // The 7 is passed but not stored: only the one-parameter handler receives it, and the others
  // read the stored 1.
  tuning.NotifyChanged("v.1", 7.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"7", "1,2", "1,2,3", "1,2,3,4", "1,2,3,4,5"}));

  // Every stored entry once: an n-parameter binding n times.
  calls.clear();
  tuning.NotifyAll();
  // A binding is stored under each of its names, so the five make 15 calls.
  EXPECT_EQ(calls.size(), 1u + 2u + 3u + 4u + 5u);
}

TEST(TuningBindings, IntegerHandlersAndConstReferenceHandlersBind) {
  TuningControl tuning;
  *tuning.GetValuePtr("i.x", 0.0f) = 3.7f;
  int got = 0;
  // The handler takes int, so the stored 3.7 is converted on the call and arrives as 3.
  tuning.Bind("i.x", "i.y", "i.z", [&](int x, int, int) { got = x; });
  EXPECT_EQ(got, 3);
  float ref = 0.0f;
  tuning.Bind("i.x", [&](const float &x) { ref = x; });
  EXPECT_FLOAT_EQ(ref, 3.7f);
}

TEST(TuningBindings, RegistrationsUnderOneNameRunInOrderAndTwiceMeansTwice) {
  TuningControl tuning;
  std::vector<int> order;
  auto first = [&](float) { order.push_back(1); };
  tuning.Bind("N", first);
  tuning.Bind("N", [&](float) { order.push_back(2); });
  tuning.Bind("N", first);
  // Binding has already run each handler once; without the clear, the order would hold six entries
  // instead of three.
  order.clear();
  tuning.Notify("N");
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

TEST(TuningBindings, ChangeHandlerRunsFirstOnPanelChangesOnly) {
  TuningControl tuning;
  Recorder recorder;
  std::vector<std::string> calls;
  tuning.Bind("Fog.Mode", [&](float v) { calls.push_back("bound=" + Args({v})); });
  // Without a change handler a panel change still reaches the bindings.
  tuning.NotifyChanged("Fog.Mode", 1.0f);
  tuning.SetChangeHandler(&recorder);
  tuning.NotifyChanged("Fog.Mode", 3.0f);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Fog.Mode=3"}));
  tuning.Notify("Fog.Mode");
  tuning.NotifyAll();
  // Notify and NotifyAll pass the recorder by, so it still has only the entry from NotifyChanged.
  EXPECT_EQ(recorder.calls.size(), 1u);
  // One call from Bind, two from NotifyChanged, one from Notify and one from NotifyAll.
  EXPECT_EQ(calls.size(), 5u);
}

TEST(TuningBindings, EmptyHandlerThrowsAndRegistersNothing) {
  TuningControl tuning;
  EXPECT_THROW(tuning.Bind("E", std::function<void(float)>()), std::bad_function_call);
  EXPECT_THROW(tuning.Bind("E", "F", std::function<void(float, float)>()), std::bad_function_call);
  // Had an empty function been stored before the throw, notifying would call it and throw again.
  EXPECT_NO_THROW(tuning.NotifyAll());
  EXPECT_NO_THROW(tuning.Notify("E"));
}

TEST(TuningBindings, RemoveBindingsByWholeNamePattern) {
  TuningControl tuning;
  int lights = 0;
  int other = 0;
  int five = 0;
  tuning.Bind("Lights.L1.Power", [&](float) { ++lights; });
  tuning.Bind("Lights.L1.Range", "Lights.L1.Enabled", [&](float, float) { ++lights; });
  tuning.Bind("Lights.L1.a", "Lights.L1.b", "Lights.L1.c", "Lights.L1.d", "Lights.L1.e",
              [&](float, float, float, float, float) { ++five; });
  tuning.Bind("Other.Lights.L1", [&](float) { ++other; });
  // Bind has already raised each counter once, so they restart from zero to count only what
  // follows the removal.
  lights = other = five = 0;

  // The pattern is a regular expression, so the dots are escaped, and each backslash is doubled
  // for the C++ literal. All names of the five-parameter binding match, so none of its entries
  // remains.
  tuning.RemoveBindings("Lights\\.L1\\..*");
  tuning.NotifyAll();
  EXPECT_EQ(lights, 0);
  EXPECT_EQ(five, 0);
  EXPECT_EQ(other, 1);  // the pattern matches whole names only

  // Removing by one name of a two-name binding keeps its other entry.
  int pair = 0;
  tuning.Bind("Q.a", "Q.b", [&](float, float) { ++pair; });
  tuning.RemoveBindings("Q\\.a");
  pair = 0;
  tuning.Notify("Q.a");
  EXPECT_EQ(pair, 0);
  // The entry under Q.b still calls the handler with both values, although Q.a no longer triggers
  // it.
  tuning.Notify("Q.b");
  EXPECT_EQ(pair, 1);
}

TEST(TuningBindings, HandlersMayUnbindAndBindWhileNotified) {
  TuningControl tuning;
  int calls = 0;
  bool armed = false;
  // Once armed, the handler removes its own binding and then goes on using its captures, so the
  // control must keep a running handler alive until it returns. The flag is off at first because
  // Bind calls the handler at once, which would otherwise remove and bind too early.
  tuning.Bind("R", [&](float) {
    ++calls;
    if (armed) {
      tuning.RemoveBindings("R");
      tuning.Bind("S", [&](float) { ++calls; });
    }
  });
  armed = true;
  calls = 0;
  tuning.Notify("R");
  EXPECT_EQ(calls, 2);  // R once, the new S binding at once
  tuning.Notify("R");
  EXPECT_EQ(calls, 2);
  tuning.NotifyAll();
  // Only S is left to be called: R was removed and S was bound just once.
  EXPECT_EQ(calls, 3);
}

TEST(TuningRedirects, BumpMaterialsShareOneParameterPerGroup) {
  TuningControl tuning;
  *tuning.GetValuePtr("BumpMaterials.stone.Shininess", 0.0f) = 0.5f;
  std::vector<std::string> seen;
  for (const char *material : {"Scene.Materials.bump_stone_01.Shininess", "Scene.Materials.Bump_stone_big.Shininess",
                               "Scene.Materials.bump_wood_x.Shininess", "Scene.Materials.plain.Shininess"}) {
    // material is captured by value since the loop variable changes and ends before later calls.
    // Three characters of to_string are kept, so 0.500000 is recorded as 0.5.
    tuning.Bind(material, [&seen, material](float v) {
      seen.push_back(std::string(material) + "=" + std::to_string(v).substr(0, 3));
    });
  }
  seen.clear();
  // The lazy first group stops at the first underscore it can: bump_stone_01 and Bump_stone_big
  // both give "stone", and the second group gives "Shininess", so both move to
  // BumpMaterials.stone.Shininess. The plain material has no "bump_" and stays.
  tuning.AddRedirect(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");

  // The moved handlers receive the shared parameter's value at once; the unmatched one is not called.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Scene.Materials.bump_stone_01.Shininess=0.5"), seen.end());
  // No value was set for wood, so its shared parameter is created with 0 and the handler gets
  // that.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Scene.Materials.bump_wood_x.Shininess=0.0"), seen.end());
  EXPECT_TRUE(tuning.Exists("BumpMaterials.wood.Shininess"));
  EXPECT_TRUE(tuning.FindOrCreate("Scene.Materials.bump_stone_01.Shininess").IsHidden());
  EXPECT_FALSE(tuning.FindOrCreate("Scene.Materials.plain.Shininess").IsHidden());

  // Both stone handlers now hang on one name.
  seen.clear();
  tuning.NotifyChanged("BumpMaterials.stone.Shininess", 0.7f);
  EXPECT_EQ(seen.size(), 2u);
  seen.clear();
  // The old name still exists, hidden, but no binding is left under it.
  tuning.NotifyChanged("Scene.Materials.bump_stone_01.Shininess", 0.7f);
  EXPECT_TRUE(seen.empty());

  // Rules do not apply to bindings registered later.
  tuning.Bind("Scene.Materials.bump_stone_02.Shininess", [&](float) { seen.push_back("late"); });
  seen.clear();
  tuning.NotifyChanged("Scene.Materials.bump_stone_02.Shininess", 0.1f);
  EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
}

TEST(TuningRedirects, ReplacementForms) {
  struct Case {
    const char *pattern;
    const char *replacement;
    const char *expected;
  };
  // "\1" and "\2" insert the groups and "&" the whole match, while a backslash before "&" or
  // another backslash makes it literal. Without the C++ escapes the third replacement reads
  // \&\\\1, which gives "&", a backslash and the group "b".
  const Case cases[] = {{"(a)\\.(b)", "x.\\2\\1", "x.ba"},
                        {"a\\.b", "copy.&", "copy.a.b"},
                        {"a\\.(b)", "\\&\\\\\\1", "&\\b"},
                        {"a\\.b", "a.b", nullptr}};  // the same name moves nothing and hides nothing
  for (const Case &c : cases) {
    TuningControl tuning;
    int calls = 0;
    tuning.Bind("a.b", [&](float) { ++calls; });
    tuning.AddRedirect(c.pattern, c.replacement);
    if (c.expected != nullptr) {
      EXPECT_TRUE(tuning.Exists(c.expected)) << c.replacement;
      // One call comes from Bind and one from the move to the new name.
      EXPECT_EQ(calls, 2) << c.replacement;
      EXPECT_TRUE(tuning.FindOrCreate("a.b").IsHidden());
      calls = 0;
      tuning.Notify(c.expected);
      EXPECT_EQ(calls, 1);
    } else {
      EXPECT_EQ(calls, 1);
      EXPECT_FALSE(tuning.FindOrCreate("a.b").IsHidden());
    }
  }
}

TEST(TuningRedirects, MultiParameterBindingsStay) {
  TuningControl tuning;
  int calls = 0;
  tuning.Bind("m.a", "m.b", [&](float, float) { ++calls; });
  // The pattern matches both m.a and m.b, yet the binding is neither moved nor called again, and
  // no n.a is created. Only one-parameter bindings follow a redirect.
  tuning.AddRedirect("m\\.(.)", "n.\\1");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(tuning.Exists("n.a"));
  tuning.Notify("m.a");
  EXPECT_EQ(calls, 2);
}
