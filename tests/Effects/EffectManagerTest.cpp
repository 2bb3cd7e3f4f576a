/*
 * Runs EffectManager against an in-memory storage of small generated descriptions and checks how
 * it finds, caches, logs and reloads effects. The Manager fixture fills the storage before each
 * test, and each test builds its own manager on it, except the one that goes through the
 * process-wide instance. Results are judged by returned pointers, by the log text since a
 * LogCapture was made, and by the storage's search counter. The reload test also needs a real file
 * on disk, because the watch looks at a path outside the storage.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/EffectManager.h"

using effects_test::LogCapture;
using effects_test::MemoryStorage;

namespace {
// Builds the smallest description the tests need: a name, one Texture condition per entry and a
// technique with an empty pass. Passing "name" as nameTag gives the lower-case tag that the lookup
// of "Lower" must not accept as a name.
std::string Description(const std::string &name, const std::vector<std::string> &textures,
                        const std::string &nameTag = "Name") {
  std::string text = "<Effect><" + nameTag + ">" + name + "</" + nameTag + "><Condition>";
  for (const auto &t : textures) text += "<Texture>" + t + "</Texture>";
  return text + "</Condition><Technique><Name>T</Name><Pass/></Technique></Effect>";
}

class Manager : public ::testing::Test {
protected:
  void SetUp() override {
    storage.Put("BASICDIFFUSE.XML", Description("BasicDiffuse", {"Diffuse"}));
    storage.Put("BASICEMPTY.XML", Description("BasicEmpty", {}));
    storage.Put("BASICDL.XML", Description("BasicDiffuseLight", {"Diffuse", "Light"}));
    storage.Put("FM.BASIC_D.XML", Description("FM.Basic_D", {"Diffuse"}));
    storage.Put("FM.BASIC_DL.XML", Description("FM.Basic_DL", {"Diffuse", "Light"}));
    storage.Put("FIREFLIES.XML", Description("Fireflies", {}));
    storage.Put("LOWER.XML", Description("Lower", {}, "name"));
    // Repeats the name of BASICDIFFUSE.XML under another file name. It is put later, and the
    // storage lists files in insertion order, so it is the second of the two equal names.
    storage.Put("DUP.XML", Description("BasicDiffuse", {"Diffuse"}) + "<!-- second -->");
    storage.Put("NOTES.TXT", "not a description");
    // The state name is unknown to the reader, which gives a message while the technique around it
    // can still be read.
    storage.Put("BAD.XML", "<Effect><Name>Bad</Name><Technique><Pass><RenderState State=\"Nope\" Value=\"1\"/>"
                           "</Pass></Technique></Effect>");
  }
  MemoryStorage storage;
};
}  // namespace

TEST_F(Manager, FindEffectByPatternAndExactTextures) {
  EffectManager manager(&storage);
  // Textures must match as a set: "Light, Diffuse" finds the effect listing "Diffuse, Light",
  // while an extra "Bump" finds nothing. The pattern must cover the whole name, so "Basic" alone
  // fails, and the malformed "(" gives null instead of an exception.
  struct Case {
    std::vector<std::string> textures;
    const char *pattern;
    const char *found;  // null: none
  } cases[] = {
      {{"Diffuse"}, "Basic.*", "BasicDiffuse"},
      {{}, "Basic.*", "BasicEmpty"},
      {{"Light", "Diffuse"}, "Basic.*", "BasicDiffuseLight"},
      {{"Diffuse", "Bump"}, "Basic.*", nullptr},
      {{"Diffuse"}, "Basic", nullptr},
      {{}, "Lower", nullptr},
      {{}, "(", nullptr},
  };
  for (const Case &c : cases) {
    Effect *e = manager.FindEffect(c.textures, c.pattern);
    if (!c.found) {
      EXPECT_EQ(e, nullptr) << c.pattern;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.pattern;
    EXPECT_EQ(e->GetName(), c.found);
  }
  // Seven lookups, hits and misses alike, cost one search of the storage, so the file list is kept
  // after the first use.
  EXPECT_EQ(storage.searches, 1);
  // The first listed of two equal names wins, and the effect is read once.
  EXPECT_EQ(manager.FindEffect({"Diffuse"}, "BasicDiffuse")->fileName, "BASICDIFFUSE.XML");
  EXPECT_EQ(manager.FindEffect({"Diffuse"}, "BasicDiffuse"), manager.GetEffect("BasicDiffuse"));
}

TEST_F(Manager, MaterialSetNameIsTriedFirst) {
  EffectManager manager(&storage);
  EXPECT_EQ(manager.GetEffect("Fireflies")->GetName(), "Fireflies");
  LogCapture log;
  // Fireflies is already loaded at this point, yet the first set name is accepted without the
  // warning.
  manager.SetMaterialSetName("FM");
  EXPECT_FALSE(log.Has("already set"));
  // No description is named plain "Basic_D", so this succeeds only by putting "FM." in front.
  // Fireflies has no FM variant and falls back to its plain name.
  EXPECT_EQ(manager.GetEffect("Basic_D")->GetName(), "FM.Basic_D");
  EXPECT_EQ(manager.GetEffect("Fireflies")->GetName(), "Fireflies");
  // BasicDiffuseLight has the same textures and also fits the pattern, so this shows that the FM
  // variant goes first.
  EXPECT_EQ(manager.FindEffect({"Diffuse", "Light"}, "Basic.*")->GetName(), "FM.Basic_DL");
  EXPECT_EQ(manager.GetEffect("Nothing"), nullptr);
  // A second name is logged as a warning but still replaces the first.
  manager.SetMaterialSetName("XX");
  EXPECT_EQ(log.Count("EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials "
                      "won't be changed.\n"),
            1u);
  EXPECT_EQ(manager.GetMaterialSetName(), "XX");
}

TEST_F(Manager, ReaderMessagesAreLoggedAndTheEffectKept) {
  EffectManager manager(&storage);
  LogCapture log;
  Effect *bad = manager.GetEffect("Bad");
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(log.Has("Messages on load effect file BAD.XML:\n"));
  EXPECT_TRUE(log.Has("Error: Find: Nope; expected: "));
  EXPECT_EQ(bad->techniques.size(), 1u);
  // A new capture starts at the current end of the log, so it shows that the second lookup returns
  // the kept effect without reading the file again.
  LogCapture again;
  EXPECT_EQ(manager.GetEffect("Bad"), bad);
  EXPECT_FALSE(again.Has("Messages on load"));
}

TEST_F(Manager, EmptyOrMissingStorageFindsNothing) {
  MemoryStorage empty;
  EffectManager manager(&empty);
  EXPECT_EQ(manager.FindEffect({}, ".*"), nullptr);
  EXPECT_EQ(manager.GetEffect("x"), nullptr);
  EffectManager none(nullptr);
  EXPECT_EQ(none.GetEffect("x"), nullptr);
}

namespace {
// Counts notifications. Constructing one already registers it with the process-wide manager, which
// the size check in the next test relies on.
struct Counter : EffectUpdateObserver {
  int updates = 0;
  void OnEffectUpdate(std::weak_ptr<Effect>) override { ++updates; }
};
}  // namespace

TEST_F(Manager, ObserversRegisterWithTheProcessManager) {
  EffectManager *manager = EffectManager::Instance(&storage);
  EXPECT_EQ(EffectManager::Instance(nullptr), manager);
  std::size_t before = manager->observers.size();
  {
    Counter counter;
    EXPECT_EQ(manager->observers.size(), before + 1);
    // A second registration is not merged with the first: one NotifyAll then reaches the counter
    // twice, and one Unregister takes out both entries.
    manager->Register(&counter);
    manager->NotifyAll({});
    EXPECT_EQ(counter.updates, 2);
    manager->Unregister(&counter);
    EXPECT_EQ(manager->observers.size(), before);
    manager->Register(&counter);
  }
  EXPECT_EQ(manager->observers.size(), before);
  // The instance was given this fixture's storage, which dies with the test, so it must not
  // outlive it.
  EffectManager::DestroyInstance();
}

TEST_F(Manager, ChangedFilesAreReadAgainAndOldPointersStayValid) {
  std::string dir = ::testing::TempDir() + "/effects_reload_" + std::to_string(::getpid());
  // The process id keeps parallel test runs from touching each other's file.
  std::string path = dir + "_BASICEMPTY.XML";
  FILE *f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EffectManager manager(&storage);
  Effect *old = manager.GetEffect("BasicEmpty");
  manager.WatchFile("BASICEMPTY.XML", path);
  LogCapture log;
  manager.ReloadChangedEffectFiles();
  EXPECT_FALSE(log.Has("Update effect file"));
  storage.Put("BASICEMPTY.XML", Description("BasicEmpty", {}) + " ");
  // Leaves the access time alone and sets the modification time to 12345 seconds after the epoch.
  // That is older than the file's real time, so a differing time must count as a change, not just
  // a later one.
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  Counter counter;
  manager.Register(&counter);
  manager.ReloadChangedEffectFiles();
  EXPECT_TRUE(log.Has("Update effect file: BASICEMPTY.XML\n"));
  EXPECT_EQ(counter.updates, 1);
  Effect *fresh = manager.GetEffect("BasicEmpty");
  EXPECT_NE(fresh, old);
  EXPECT_EQ(old->GetName(), "BasicEmpty");  // still alive
  // The counter was added to this local manager by hand, so it is also taken out by hand before it
  // is destroyed.
  manager.Unregister(&counter);
  std::remove(path.c_str());
}
