/*
 * Checks the tree of typed settings: access by path, and its two stored forms, registry and text
 * file. A tree is filled through GetNode, saved, and then either inspected raw or loaded into a
 * second tree and compared node by node. SetRaw and SetText plant registry data directly, and
 * GetRaw reads it back, so loading and saving can each be tested without the other. The log is
 * checked as well, since conflicts and malformed records are reported there while the load itself
 * still returns true.
 */
#include "Engine/Utils/SettingsTree.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/LogMark.h"
#include "../Support/ParamName.h"
#include "../Support/TempDir.h"

namespace {

const char KEY[] = "Software\\Veltmark\\Fernmoor 3D Screensaver";

// Every test runs against a registry of its own.
class SettingsTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("FERNMOOR_REGISTRY_DIR", m_Dir.Path().c_str(), 1);
    // Forgets earlier log lines, so that the checks for an empty log or a count of lines see this
    // test alone.
    m_Log.Reset();
  }
  void TearDown() override { unsetenv("FERNMOOR_REGISTRY_DIR"); }

  // Stores raw data of a type, as another program (or the other deliverable) could have left them.
  static void SetRaw(const std::string &subKey, const std::string &name, const std::string &bytes,
                     DWORD type = REG_SZ) {
    HKEY key = nullptr;
    // RegCreateKeyExA wants a non-const char pointer for the class, so a literal cannot be passed.
    char emptyClass[] = "";
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, emptyClass, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Adds the terminating zero that a stored string has, so tests can give plain text.
  static void SetText(const std::string &subKey, const std::string &name, const std::string &text) {
    SetRaw(subKey, name, text + std::string(1, '\0'));
  }

  // The stored bytes of a value without its terminating zero; "<none>" when it does not exist.
  static std::string GetRaw(const std::string &subKey, const std::string &name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
    DWORD type = 0;
    DWORD size = 0;
    // Stays in place when the key opens but the value is missing, so both kinds of absence give
    // the same answer.
    std::string bytes = "<none>";
    // The first query has no buffer and only learns the size; the second fills a buffer of that
    // size. Type and terminating zero are checked on the way, so each GetRaw also tests how the
    // value was stored.
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      bytes.assign(size, '\0');
      RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size);
      EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << name;
      EXPECT_TRUE(!bytes.empty() && bytes.back() == '\0') << name << ": the terminating zero is stored";
      // Takes off the zero so that the result compares with plain text.
      if (!bytes.empty()) bytes.pop_back();
    }
    RegCloseKey(key);
    return bytes;
  }

  // Counts the values directly in this key, not those of its subkeys. A key that cannot be opened
  // counts as 0.
  static DWORD ValueCount(const std::string &subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return values;
  }

  TempDir m_Dir;
  LogMark m_Log;
};

// Two trees with the same nodes, kinds and payloads, level by level.
void ExpectSameTree(const SettingsTree &expected, const SettingsTree &actual, const std::string &path = "") {
  // Equal sizes are required first because the iterator "a" is advanced alongside the loop and
  // would otherwise run past the end. An ASSERT leaves only the current call, so after a mismatch
  // in a subtree the levels above go on comparing.
  ASSERT_EQ(expected.nodes.size(), actual.nodes.size()) << "at '" << path << "'";
  auto a = actual.nodes.begin();
  for (const auto &[name, node] : expected.nodes) {
    const std::string where = path + name;
    ASSERT_EQ(a->first, name) << "at '" << path << "'";
    ASSERT_EQ(a->second.kind, node.kind) << where;
    switch (node.kind) {
      case SettingsNode::KIND_SUBTREE:
        ExpectSameTree(*node.GetSubtree(), *a->second.GetSubtree(), where + "/");
        break;
      case SettingsNode::KIND_FLOAT:
        // Floats go through decimal text when stored, so a tiny rounding difference is allowed.
        EXPECT_FLOAT_EQ(a->second.GetFloat(), node.GetFloat()) << where;
        break;
      case SettingsNode::KIND_INT:
        EXPECT_EQ(a->second.GetInt(), node.GetInt()) << where;
        break;
      // Text and empty nodes both end up here; for an empty node the kind, compared above, is what
      // counts.
      default:
        EXPECT_EQ(a->second.text, node.text) << where;
        break;
    }
    ++a;
  }
}

// A tree with every kind, nested levels and awkward texts.
SettingsTree SampleTree() {
  SettingsTree tree;
  // The type of the assigned value sets the kind: int, float or text.
  tree.GetNode("CameraSpeed") = 2;
  tree.GetNode("Ratio") = 0.5f;
  tree.GetNode("Language") = "de";
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest int cannot be
  // written as one int literal.
  tree.GetNode("Negative") = -2147483647 - 1;
  tree.GetNode("Path") = "C:\\Program Files\\Fernmoor 3D Screensaver\\";
  // Quotes and percent signs would come back changed if the text were ever used as a format.
  tree.GetNode("Quoted") = "say \"hi\" 100% %s";
  tree.GetNode("Umlaut") = "Gr\xc3\xbc\xc3\x9f" "e";
  // The path creates the subtree "Monitor" on the way.
  tree.GetNode("Monitor/Width") = 1920;
  tree.GetNode("Monitor/Deeper/Name") = "DISPLAY2";
  tree.GetNode("Monitor/Deeper/Gamma") = 1.25f;
  return tree;
}

}  // namespace

// --- Nodes and paths -------------------------------------------------------------------------------------------

TEST_F(SettingsTreeTest, NodesReadOnlyTheirOwnKind) {
  const SettingsNode empty;
  const SettingsNode integer(7);
  const SettingsNode zero(0);
  const SettingsNode real(2.5f);
  const SettingsNode text("de");
  // The numbers themselves are pinned, not just the constants, because they are written into the
  // registry and the text file. Changing one would make stored settings unreadable.
  EXPECT_EQ(empty.kind, 4u);
  EXPECT_EQ(integer.kind, 2u);
  EXPECT_EQ(real.kind, 1u);
  EXPECT_EQ(text.kind, 3u);
  EXPECT_EQ(integer.GetInt(), 7);
  EXPECT_TRUE(integer.GetBool());
  EXPECT_FALSE(zero.GetBool());
  // A getter of another kind does not convert: 2.5 read as an integer gives 0, not 2.
  EXPECT_EQ(real.GetInt(), 0);
  EXPECT_FALSE(real.GetBool());
  EXPECT_EQ(integer.GetFloat(), 0.0f);
  EXPECT_EQ(real.GetFloat(), 2.5f);
  EXPECT_EQ(integer.GetString(), "");
  EXPECT_EQ(text.GetString(), "de");
  EXPECT_EQ(text.GetSubtree(), nullptr);
  EXPECT_EQ(empty.GetInt(), 0);
}

TEST_F(SettingsTreeTest, GetNodeCreatesWhatIsMissing) {
  SettingsTree tree;
  SettingsNode &b = tree.GetNode("A/B");
  EXPECT_EQ(b.kind, SettingsNode::KIND_EMPTY);
  EXPECT_TRUE(tree.FindNode("A"));
  EXPECT_TRUE(tree.FindNode("A", SettingsNode::KIND_SUBTREE));
  EXPECT_TRUE(tree.FindNode("A/B", SettingsNode::KIND_EMPTY));
  // Assigning through the reference changes the node in the tree, as the next look-up shows.
  b = 5;
  EXPECT_EQ(tree.GetNode("A/B").GetInt(), 5);
  EXPECT_EQ(&tree.GetNode("A/B/"), &tree.GetNode("A/B")) << "a path ending in / is the path without it";
}

// An integer and an empty node both block the way: only a subtree can be passed through, and
// neither is turned into one. The exception is reachable under two names, and both are used here.
TEST_F(SettingsTreeTest, GetNodeThroughAValueThrows) {
  SettingsTree tree;
  tree.GetNode("A") = 1;
  tree.GetNode("E");  // empty
  EXPECT_THROW(tree.GetNode("A/B"), SettingsNode::KeyNotFound);
  EXPECT_THROW(tree.GetNode("E/B"), SettingsTree::Node::KeyNotFound);
  EXPECT_EQ(tree.GetNode("A").GetInt(), 1) << "the value stays";
}

TEST_F(SettingsTreeTest, FindNodeCreatesNothing) {
  SettingsTree tree;
  tree.GetNode("Text") = "x";
  tree.GetNode("Sub/Width") = 3;
  struct Case {
    const char *path;
    std::uint32_t kind;
    bool found;
  };
  // The same path is found under one kind and not under another, so existence alone is not enough.
  // Going below a value or through a missing name gives false, where GetNode would throw or
  // create.
  const Case cases[] = {
      {"Text", SettingsNode::KIND_SUBTREE, false}, {"Text", SettingsNode::KIND_TEXT, true},
      {"Missing", SettingsNode::KIND_SUBTREE, false}, {"Missing", SettingsNode::KIND_EMPTY, false},
      {"Sub", SettingsNode::KIND_SUBTREE, true}, {"Sub/Width", SettingsNode::KIND_INT, true},
      {"Sub/Width", SettingsNode::KIND_FLOAT, false}, {"Text/Below", SettingsNode::KIND_INT, false},
      {"Sub/Width/Below", SettingsNode::KIND_INT, false}, {"Sub/Missing/Below", SettingsNode::KIND_INT, false},
  };
  for (const Case &c : cases) EXPECT_EQ(tree.FindNode(c.path, c.kind), c.found) << c.path << " kind " << c.kind;
  // Without a kind FindNode looks for a subtree, so the text node is not found although it exists.
  EXPECT_FALSE(tree.FindNode("Text"));
  // Just "Text" and "Sub" are there: none of the look-ups above left a node behind.
  EXPECT_EQ(tree.nodes.size(), 2u);
  EXPECT_EQ(tree.GetNode("Sub").GetSubtree()->nodes.size(), 1u);
}

// GetNode creates the missing entry, so merely reading a setting adds an empty node. It reads as 0
// and nothing is logged.
TEST_F(SettingsTreeTest, AnAbsentIntegerReadsZeroAndLeavesAnEmptyEntry) {
  SettingsTree tree;
  EXPECT_EQ(tree.GetNode("CurMonitor").GetInt(), 0);
  EXPECT_FALSE(tree.FindNode("CurMonitor", SettingsNode::KIND_INT));
  EXPECT_TRUE(tree.FindNode("CurMonitor", SettingsNode::KIND_EMPTY));
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

// The first name wins as soon as its node holds a value; while it is empty the second one is
// returned. ModeWidth1 therefore gives 1280 at first and 1024 once it has been set.
TEST_F(SettingsTreeTest, GetNodeOrFallsBackFromAnEmptyNode) {
  SettingsTree tree;
  tree.GetNode("ModeWidth") = 1280;
  EXPECT_EQ(tree.GetNodeOr("ModeWidth1", "ModeWidth").GetInt(), 1280);
  EXPECT_TRUE(tree.FindNode("ModeWidth1", SettingsNode::KIND_EMPTY)) << "the look-up leaves an empty node";
  tree.GetNode("ModeWidth1") = 1024;
  EXPECT_EQ(tree.GetNodeOr("ModeWidth1", "ModeWidth").GetInt(), 1024);

  // A new tree is needed because ModeWidth1 of the first one now holds a value and would be saved.
  SettingsTree fresh;
  fresh.GetNode("ModeWidth") = 1280;
  fresh.GetNodeOr("ModeWidth1", "ModeWidth");
  ASSERT_TRUE(fresh.SaveToRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(GetRaw(KEY, "ModeWidth1"), "<none>") << "the empty node left behind is not written";
}

TEST_F(SettingsTreeTest, AssigningReplacesASubtreeAndCopiesAreDeep) {
  SettingsTree tree;
  tree.GetNode("A/B") = 1;
  SettingsTree copy = tree;
  tree.GetNode("A/B") = 2;
  EXPECT_EQ(copy.GetNode("A/B").GetInt(), 1);
  // Assigning a value to a subtree node drops everything below it.
  tree.GetNode("A") = "leaf";
  EXPECT_EQ(tree.GetNode("A").GetSubtree(), nullptr);
  EXPECT_EQ(tree.GetNode("A").GetString(), "leaf");
  // A node assigned from a node of its own subtree.
  tree.GetNode("C/D") = 9;
  SettingsNode &c = tree.GetNode("C");
  // The source lives inside the subtree that this assignment discards. Its value has to be taken
  // over before the old subtree is released, or the node would be read after its end.
  c = c.GetSubtree()->GetNode("D");
  EXPECT_EQ(tree.GetNode("C").GetInt(), 9);
}

// --- Registry form ---------------------------------------------------------------------------------------------

TEST_F(SettingsTreeTest, SaveWritesKindPrefixedTexts) {
  // A stored value is the kind's number, a colon, a blank and the value, so 2 becomes "2: 2" and
  // 0.5 becomes "1: 0.500000". Levels of the tree become subkeys.
  SettingsTree tree;
  tree.GetNode("CameraSpeed") = 2;
  tree.GetNode("Ratio") = 0.5f;
  tree.GetNode("Language") = "de";
  tree.GetNode("EmptyText") = "";
  tree.GetNode("Unset");
  tree.GetNode("Sub/V") = -7;
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(GetRaw(KEY, "CameraSpeed"), "2: 2");
  EXPECT_EQ(GetRaw(KEY, "Ratio"), "1: 0.500000");
  EXPECT_EQ(GetRaw(KEY, "Language"), "3: de");
  EXPECT_EQ(GetRaw(KEY, "EmptyText"), "<none>");
  EXPECT_EQ(GetRaw(KEY, "Unset"), "<none>");
  // CameraSpeed, Ratio and Language. The empty text and the unset node are not written, and V is
  // counted in its own subkey.
  EXPECT_EQ(ValueCount(KEY), 3u);
  EXPECT_EQ(GetRaw(std::string(KEY) + "\\Sub", "V"), "2: -7");

  SettingsTree back;
  ASSERT_TRUE(back.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  // An empty text does not survive the registry: after loading, the node is absent and not an
  // empty text.
  EXPECT_FALSE(back.FindNode("EmptyText", SettingsNode::KIND_TEXT));
  EXPECT_FALSE(back.FindNode("Unset", SettingsNode::KIND_EMPTY));
}

TEST_F(SettingsTreeTest, RegistryRoundTripKeepsEveryLevel) {
  // This comparison works because the sample has no empty nodes or empty texts; those are not
  // saved, and the trees would differ in size.
  const SettingsTree tree = SampleTree();
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_LOCAL_MACHINE, KEY));
  SettingsTree back;
  ASSERT_TRUE(back.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  ExpectSameTree(tree, back);
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(SettingsTreeTest, LongTextsSurviveTheRegistry) {
  SettingsTree tree;
  const std::string longText(10000, 'x');
  // The ending "end" shows that the tail arrives, which a row of equal characters would not show
  // as clearly.
  tree.GetNode("PlayList") = longText + "end";
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_LOCAL_MACHINE, KEY));
  SettingsTree back;
  ASSERT_TRUE(back.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(back.GetNode("PlayList").GetString(), longText + "end");
}

// One stored text and what all getters must give for it. Since a node reads only as its own kind,
// the fields for the other kinds are 0 or empty.
struct DataCase {
  const char *data;
  std::uint32_t kind;  // 4: ignored
  int intValue;
  float floatValue;
  const char *text;
};

class SettingsRegistryData : public SettingsTreeTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(SettingsRegistryData, ReadsAsTheScanFormatsDo) {
  const DataCase &c = GetParam();
  SetText(KEY, "Value", c.data);
  SettingsTree tree;
  ASSERT_TRUE(tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  // Returns before GetNode is called, since that would create the very node that must not exist.
  if (c.kind == SettingsNode::KIND_EMPTY) {
    EXPECT_TRUE(tree.nodes.empty()) << "ignored, and nothing created";
    return;
  }
  const SettingsNode &node = tree.GetNode("Value");
  ASSERT_EQ(node.kind, c.kind);
  EXPECT_EQ(node.GetInt(), c.intValue);
  EXPECT_FLOAT_EQ(node.GetFloat(), c.floatValue);
  EXPECT_EQ(node.GetString(), c.text);
}

// Integers follow C notation: "0x10" is 16, "010" is 8, too large a number stops at 2147483647 and
// a word gives 0. Text loses its leading white space and ends at the next control character, so
// "a\tb" gives "a", while trailing blanks stay. The prefix must be a single digit from 1 to 3, a
// colon and a blank: "2:1", "22: 1" and "0: sub" are ignored.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsRegistryData,
    ::testing::Values(DataCase{"2: 50", 2, 50, 0, ""}, DataCase{"2: 0x10", 2, 16, 0, ""},
                      DataCase{"2: 010", 2, 8, 0, ""}, DataCase{"2: -7", 2, -7, 0, ""},
                      DataCase{"2: 99999999999", 2, 2147483647, 0, ""}, DataCase{"2: seven", 2, 0, 0, ""},
                      DataCase{"1: 2.5", 1, 0, 2.5f, ""}, DataCase{"1: 0.500000", 1, 0, 0.5f, ""},
                      DataCase{"3: de", 3, 0, 0, "de"}, DataCase{"3: a\tb", 3, 0, 0, "a"},
                      DataCase{"3:    leading", 3, 0, 0, "leading"}, DataCase{"3: \t\r\nb", 3, 0, 0, "b"},
                      DataCase{"3: ", 3, 0, 0, ""}, DataCase{"3: trailing blank ", 3, 0, 0, "trailing blank "},
                      DataCase{"4: 1", 4, 0, 0, ""}, DataCase{"2:1", 4, 0, 0, ""}, DataCase{"22: 1", 4, 0, 0, ""},
                      DataCase{"x: 1", 4, 0, 0, ""}, DataCase{"", 4, 0, 0, ""}, DataCase{"0: sub", 4, 0, 0, ""}),
    [](const ::testing::TestParamInfo<DataCase> &info) {
      // Test names must be unique within the suite, and the index guarantees that whatever
      // ParamName makes of the data.
      return std::to_string(info.index) + "_" + ParamName(info.param.data);
    });

TEST_F(SettingsTreeTest, TheValueTypeDoesNotMatter) {
  // Six bytes: the five characters of "2: 12" and the zero. They are read by content although the
  // type is binary.
  SetRaw(KEY, "Binary", std::string("2: 12\0", 6), REG_BINARY);
  // These four bytes do not begin with a kind and a colon, so the value gives no integer node.
  SetRaw(KEY, "Number", std::string("\x01\x00\x00\x00", 4), REG_DWORD);
  SettingsTree tree;
  ASSERT_TRUE(tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(tree.GetNode("Binary").GetInt(), 12);
  EXPECT_FALSE(tree.FindNode("Number", SettingsNode::KIND_INT));
}

TEST_F(SettingsTreeTest, SubkeysLoadAsSubtreesReplacingLeaves) {
  SetText(std::string(KEY) + "\\Sub", "V", "2: 1");
  SetText(std::string(KEY) + "\\Sub\\Deeper", "W", "3: deep");
  SettingsTree tree;
  // The registry has a subkey of this name, so the integer must give way to a subtree.
  tree.GetNode("Sub") = 5;
  tree.GetNode("Kept") = "default";
  ASSERT_TRUE(tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_TRUE(tree.FindNode("Sub"));
  EXPECT_EQ(tree.GetNode("Sub/V").GetInt(), 1);
  EXPECT_EQ(tree.GetNode("Sub/Deeper/W").GetString(), "deep");
  EXPECT_EQ(tree.GetNode("Kept").GetString(), "default") << "loading merges";
}

// A stored value replaces the default of the same name, 50 by 70, and whatever the registry does
// not mention stays. Programs can therefore fill in defaults first and load afterwards.
TEST_F(SettingsTreeTest, LoadingMergesOverDefaultsAndOverExistingSubtrees) {
  SetText(KEY, "GammaControl", "2: 70");
  SetText(std::string(KEY) + "\\Monitor", "Width", "2: 800");
  SettingsTree tree;
  tree.GetNode("GammaControl") = 50;
  tree.GetNode("ShowFPS") = 0;
  tree.GetNode("Monitor/Height") = 600;
  ASSERT_TRUE(tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(tree.GetNode("GammaControl").GetInt(), 70);
  EXPECT_TRUE(tree.FindNode("ShowFPS", SettingsNode::KIND_INT));
  EXPECT_EQ(tree.GetNode("Monitor/Width").GetInt(), 800);
  EXPECT_EQ(tree.GetNode("Monitor/Height").GetInt(), 600) << "an existing subtree is merged into, not replaced";
}

// The registry allows "/" inside a value name, but the tree reads it as a path. The single value
// "a/b" therefore becomes node b in subtree a, and saving puts it in a subkey, no longer in one
// value of that name.
TEST_F(SettingsTreeTest, AValueNameWithSlashLandsInASubtreeAndIsWrittenBackAsASubkey) {
  SetText(KEY, "a/b", "2: 3");
  SettingsTree tree;
  ASSERT_TRUE(tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(tree.GetNode("a/b").GetInt(), 3);
  const std::string other = "Software\\Veltmark\\Copy";
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_LOCAL_MACHINE, other));
  EXPECT_EQ(GetRaw(other + "\\a", "b"), "2: 3");
}

// "A" holds an integer, so "A/B" has no place in the tree. GetNode throws for such a path, but the
// load must log the name once, skip the value and go on to "After".
TEST_F(SettingsTreeTest, AValueNameWithSlashOverALeafIsReportedNotThrown) {
  SetText(KEY, "A", "2: 1");
  SetText(KEY, "A/B", "2: 2");
  SetText(KEY, "After", "3: still read");
  SettingsTree tree;
  // Declared outside because EXPECT_NO_THROW runs its statement in a scope of its own.
  bool loaded = false;
  EXPECT_NO_THROW(loaded = tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(tree.GetNode("A").GetInt(), 1);
  EXPECT_EQ(tree.GetNode("After").GetString(), "still read");
  EXPECT_EQ(m_Log.Count("\"A/B\""), 1u) << m_Log.Text();
}

// A missing key is a normal case, for example before the first save: the result is false, the
// defaults stay and nothing is logged.
TEST_F(SettingsTreeTest, AMissingKeyLoadsNothingAndSaysSo) {
  SettingsTree tree;
  tree.GetNode("Default") = 1;
  EXPECT_FALSE(tree.LoadFromRegistry(HKEY_LOCAL_MACHINE, "Software\\Veltmark\\Missing"));
  EXPECT_EQ(tree.nodes.size(), 1u);
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(SettingsTreeTest, SaveFailsOnAKeyThatCannotBeMade) {
  SettingsTree tree;
  tree.GetNode("Value") = 1;
  // The leading separator makes the key name invalid, so the key cannot be created and the failure
  // reaches the caller.
  EXPECT_FALSE(tree.SaveToRegistry(HKEY_LOCAL_MACHINE, "\\Leading\\Separator"));
}

// Saving writes its own values into the key without clearing it first.
TEST_F(SettingsTreeTest, SaveLeavesValuesTheTreeDoesNotHold) {
  SetText(KEY, "Foreign", "something else");
  SettingsTree tree;
  tree.GetNode("Mine") = 1;
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_LOCAL_MACHINE, KEY));
  EXPECT_EQ(GetRaw(KEY, "Foreign"), "something else");
  EXPECT_EQ(GetRaw(KEY, "Mine"), "2: 1");
}

// --- Text form -------------------------------------------------------------------------------------------------

TEST_F(SettingsTreeTest, TextFormLinesAndRoundTrip) {
  SettingsTree tree;
  tree.GetNode("A") = 0.5f;
  tree.GetNode("B/C") = 7;
  tree.GetNode("B/D") = "text";
  tree.GetNode("E");
  tree.GetNode("F") = "";
  const std::string path = m_Dir / "settings.txt";
  tree.SaveToFile(path);
  // A record is the full path, the kind and the value, each on a line ended by CR LF. An empty
  // node has no value line, and an empty text has an empty one. Both can therefore be told apart
  // on loading and survive here, unlike in the registry. The subtree B has no record of its own;
  // it shows only in the paths.
  EXPECT_EQ(ReadWholeFile(path), "A\r\n1\r\n0.5\r\nB/C\r\n2\r\n7\r\nB/D\r\n3\r\ntext\r\nE\r\n4\r\nF\r\n3\r\n\r\n");
  SettingsTree back;
  ASSERT_TRUE(back.LoadFromFile(path));
  ExpectSameTree(tree, back);
}

TEST_F(SettingsTreeTest, TextFormRoundTripOfTheSample) {
  const SettingsTree tree = SampleTree();
  const std::string path = m_Dir / "sample.txt";
  tree.SaveToFile(path);
  SettingsTree back;
  ASSERT_TRUE(back.LoadFromFile(path));
  ExpectSameTree(tree, back);
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(SettingsTreeTest, TextFormReadsLinesOfAnyLength) {
  SettingsTree tree;
  // Name and text are both long, since each is a line of its own in the file.
  const std::string longName(300, 'n');
  const std::string longText(70000, 't');
  tree.GetNode(longName) = longText;
  tree.GetNode("Next") = 1;
  const std::string path = m_Dir / "long.txt";
  tree.SaveToFile(path);
  SettingsTree back;
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back.GetNode(longName).GetString(), longText);
  EXPECT_EQ(back.GetNode("Next").GetInt(), 1) << "the records after a long line are read too";
}

TEST_F(SettingsTreeTest, TextFormAcceptsLfLineEnds) {
  const std::string path = m_Dir.Write("lf.txt", "A\n2\n5\nB\n3\nword\n");
  SettingsTree tree;
  ASSERT_TRUE(tree.LoadFromFile(path));
  EXPECT_EQ(tree.GetNode("A").GetInt(), 5);
  EXPECT_EQ(tree.GetNode("B").GetString(), "word");
}

// Each text starts with a good record A, then breaks in B and goes on with a good record C. A
// stays, B and C are not loaded, and the log names the line: 5 for a bad kind, 6 for a bad value.
// Numbers are read more strictly than from the registry: "seven" and 99999999999 end the reading
// here, where the registry gives 0 and 2147483647.
TEST_F(SettingsTreeTest, AMalformedRecordEndsTheReadingAndSaysWhere) {
  struct Case {
    const char *text;
    const char *logged;
  };
  const Case cases[] = {
      {"A\r\n2\r\n1\r\nB\r\nkind\r\n7\r\nC\r\n2\r\n3\r\n", "line 5"},
      {"A\r\n2\r\n1\r\nB\r\n2\r\nseven\r\nC\r\n2\r\n3\r\n", "line 6"},
      {"A\r\n2\r\n1\r\nB\r\n1\r\nhalf\r\nC\r\n2\r\n3\r\n", "line 6"},
      {"A\r\n2\r\n1\r\nB\r\n0\r\nC\r\n2\r\n3\r\n", "line 5"},
      {"A\r\n2\r\n1\r\nB\r\n2\r\n99999999999\r\nC\r\n2\r\n3\r\n", "line 6"},
  };
  for (const Case &c : cases) {
    // Several cases expect the same line number, so a log line left from the case before would
    // satisfy the check.
    m_Log.Reset();
    const std::string path = m_Dir.Write("bad.txt", c.text);
    SettingsTree tree;
    // True although the reading broke off: the result does not tell whether all records were read.
    EXPECT_TRUE(tree.LoadFromFile(path));
    EXPECT_EQ(tree.GetNode("A").GetInt(), 1) << c.text;
    EXPECT_FALSE(tree.FindNode("B", SettingsNode::KIND_INT)) << c.text;
    EXPECT_FALSE(tree.FindNode("C", SettingsNode::KIND_INT)) << c.text;
    EXPECT_TRUE(m_Log.Has(c.logged)) << m_Log.Text();
  }
}

// The record A/B is well formed and merely has no place below the integer A. It is logged and
// skipped, and C is still read; only malformed records end the reading.
TEST_F(SettingsTreeTest, ATextRecordOverALeafIsReportedAndTheRestRead) {
  const std::string path = m_Dir.Write("leaf.txt", "A\r\n2\r\n1\r\nA/B\r\n2\r\n2\r\nC\r\n3\r\nc\r\n");
  SettingsTree tree;
  EXPECT_NO_THROW(EXPECT_TRUE(tree.LoadFromFile(path)));
  EXPECT_EQ(tree.GetNode("A").GetInt(), 1);
  EXPECT_EQ(tree.GetNode("C").GetString(), "c");
  EXPECT_EQ(m_Log.Count("\"A/B\""), 1u) << m_Log.Text();
}

TEST_F(SettingsTreeTest, AMissingFileLoadsNothing) {
  SettingsTree tree;
  EXPECT_FALSE(tree.LoadFromFile(m_Dir / "missing.txt"));
  tree.GetNode("A") = 1;
  tree.SaveToFile(m_Dir / "no/such/folder.txt");  // reports nothing, writes nothing
  // The load fails, which shows that the save created neither the folders nor the file.
  EXPECT_FALSE(tree.LoadFromFile(m_Dir / "no/such/folder.txt"));
}
