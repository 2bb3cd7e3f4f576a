// Every loader form over the same hostile bytes: long lines, every kind of line end, NUL bytes, deep names,
// and whatever Save writes.
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "Engine/Tuning/TuningControl.h"
#include "TuningTestSupport.h"

using Desc = TuningControl::ParameterDescription;

namespace {

constexpr std::uint16_t kHostile = 113;
constexpr std::uint16_t kNul = 114;
constexpr std::uint16_t kDeep = 115;
constexpr std::uint16_t kRoundTrip = 116;

const char *kNotVector = "Ошибка файла настроек: невекторный параметр содержит более одного значения.\n";

// The bytes of one of the test's CONTROLFILE resources.
std::string ResourceText(std::uint16_t id) {
  HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), TuningControl::RESOURCE_TYPE);
  if (resource == nullptr) {
    ADD_FAILURE() << "no resource " << id;
    return std::string();
  }
  HGLOBAL data = LoadResource(nullptr, resource);
  const std::string text(static_cast<const char *>(LockResource(data)), SizeofResource(nullptr, resource));
  FreeResource(data);
  return text;
}

std::string DottedName(const char *prefix, std::size_t parts) {
  std::string name = prefix;
  for (std::size_t i = 1; i < parts; ++i) {
    name += ".L" + std::to_string(i);
  }
  return name;
}

// One way into the tree. Each form reads the bytes of a resource: the resource forms the resource itself,
// the others a copy in a file of a private directory, which is also mounted for the strings-file form.
struct LoaderForm {
  const char *name;
  bool readsOnAfterBad;
  bool (*load)(TuningControl &tuning, std::uint16_t id, const TempDir &dir, std::string &source);
};

void PrintTo(const LoaderForm &form, std::ostream *out) { *out << form.name; }

std::string CopyToFile(std::uint16_t id, const TempDir &dir) {
  const std::string path = dir / "t.txt";
  WriteFile(path, ResourceText(id));
  return path;
}

std::string ResourceSource(std::uint16_t id) { return "resource CONTROLFILE #" + std::to_string(id); }

const LoaderForm kForms[] = {
    {"ResourceById", false,
     [](TuningControl &tuning, std::uint16_t id, const TempDir &, std::string &source) {
       source = ResourceSource(id);
       return tuning.LoadResourceById(id, 0);
     }},
    {"FileOrResourceFallingBack", false,
     [](TuningControl &tuning, std::uint16_t id, const TempDir &dir, std::string &source) {
       source = ResourceSource(id);
       return tuning.LoadFileOrResource(dir / "missing.txt", id, 0);
     }},
    {"FileOrResourceFromTheFile", false,
     [](TuningControl &tuning, std::uint16_t id, const TempDir &dir, std::string &source) {
       source = CopyToFile(id, dir);
       return tuning.LoadFileOrResource(source, 4321, 0);
     }},
    {"FileReportingLines", true,
     [](TuningControl &tuning, std::uint16_t id, const TempDir &dir, std::string &source) {
       source = CopyToFile(id, dir);
       return tuning.LoadFileReportingLines(source, 0);
     }},
    {"StringsFile", false,
     [](TuningControl &tuning, std::uint16_t id, const TempDir &dir, std::string &source) {
       CopyToFile(id, dir);
       source = "t.txt";
       return tuning.LoadStringsFile(source, 0);
     }},
};

// The tree whose text is the round-trip fixture: every line form, a vector of 100 values, a name at the
// depth limit and a name part of 1,500 characters; the "used" ones are written without "#".
void BuildRoundTripTree(TuningControl &tuning) {
  auto put = [&](const std::string &name, Desc description, std::vector<float> values, bool used) {
    tuning.FindOrCreate(name).Assign(description, values);
    if (used) {
      tuning.Use(name);
    }
  };
  const LineFormDescriptions forms;
  put("P.Range", forms.range, {0.79f}, true);
  put("P.Int", forms.minOnly, {10.0f}, false);
  put("P.Max", forms.maxOnly, {-1.0f}, true);
  put("P.Bool", forms.boolean, {1.0f}, true);
  put("P.Big", forms.bigStep, {12345.5f}, true);
  put("P.Hidden", forms.hidden, {4.0f}, false);
  Desc named;
  named.candidates = {{"D3DFOG_NONE", 0.0f}, {"D3DFOG_EXP", 1.0f}, {"D3DFOG_EXP2", 2.0f}, {"D3DFOG_LINEAR", 3.0f}};
  put("Fog.Mode", named, {1.0f}, true);
  Desc vector = forms.vector;
  vector.precision = 2;
  std::vector<float> hundred;
  for (int i = 0; i < 100; ++i) {
    hundred.push_back(static_cast<float>(i) * 1.25f - 40.0f);
  }
  put("Long.Vector", vector, hundred, true);
  put(DottedName("Deep", TuningControl::CStructLoader::MAX_NAME_PARTS), Desc(), {7.0f}, true);
  put("Wide." + std::string(1500, 'w'), Desc(), {-0.5f}, true);
  put("Top", Desc(), {3.0f}, false);
  tuning.Root().FindBranch("P")->SetExpanded(true);
  tuning.Root().FindBranch("Long")->SetExpanded(true);
  tuning.FindOrCreate("Long.Vector").SetExpanded(true);
  tuning.SetCursorName("Long.Vector");
}

class TuningLoaderForms : public ::testing::TestWithParam<LoaderForm> {
protected:
  void SetUp() override {
    m_Mounted.emplace(m_Dir);
    m_Log.emplace();
  }
  // Loads the resource's bytes through the form under test; messages name m_Source.
  bool Load(TuningControl &tuning, std::uint16_t id) { return GetParam().load(tuning, id, m_Dir, m_Source); }
  // The log since SetUp holds this message about that line `times` times.
  void ExpectMessage(unsigned int line, const std::string &message, std::size_t times = 1) {
    const std::string expected = m_Source + ", line " + std::to_string(line) + ": " + message;
    EXPECT_EQ(m_Log->Count(expected), times) << expected << "\nin\n" << m_Log->Text();
  }

  TempDir m_Dir;
  std::optional<MountedDir> m_Mounted;
  std::optional<LogCapture> m_Log;
  std::string m_Source;
};

} // namespace

TEST_P(TuningLoaderForms, LongLinesAndEveryLineEndAreReadWhole) {
  TuningControl tuning;
  EXPECT_TRUE(Load(tuning, kHostile));
  // The long comment makes no parameter of its continuation, the long name no phantom.
  EXPECT_FALSE(tuning.Exists("Phantom"));
  ASSERT_TRUE(tuning.Exists("N" + std::string(1499, 'n')));
  EXPECT_EQ(tuning.Root().Leaves().size(), 3u);  // N..., V, Last and no other at the top
  const TuningControl::CLeaf &v = tuning.FindOrCreate("V");
  ASSERT_EQ(v.ValueCount(), 100u);
  EXPECT_FLOAT_EQ(v.Value(99).value, 24.75f);
  // CR alone, CR LF, and a CR inside a line all end a line.
  for (const char *name : {"CR.a", "CR.b", "CR.c", "CR.d"}) {
    EXPECT_TRUE(tuning.Exists(name)) << name;
  }
  EXPECT_FLOAT_EQ(tuning.FindOrCreate("CR.d").Value(0).value, 4.0f);
  // Every message names the source and the real line, the blank line 4 counted.
  // Three values for a plain parameter: each one after the first replaces the one before, with a message.
  ExpectMessage(5, kNotVector, 2);
  EXPECT_FLOAT_EQ(tuning.FindOrCreate("W.a").Value(0).value, 3.0f);
  ExpectMessage(6, "Ошибка файла настроек: неизвестный тип параметра: double \n");
  ExpectMessage(11, "Get : Error: Expected command or object tag [Line: 11; Column: 8]\n");
  EXPECT_EQ(m_Log->Count("\n"), 4u) << m_Log->Text();
}

TEST_P(TuningLoaderForms, LineWithANulIsRefusedNamingIt) {
  TuningControl tuning;
  EXPECT_FALSE(Load(tuning, kNul));
  EXPECT_TRUE(tuning.Exists("A"));
  EXPECT_FALSE(tuning.Exists("B"));
  EXPECT_EQ(tuning.Exists("C"), GetParam().readsOnAfterBad);
  ExpectMessage(2, "Error: a NUL byte at column 2; the line is refused\n");
  if (GetParam().readsOnAfterBad) {
    ExpectMessage(2, "ошибка описания параметра в строке 2 'B\\0 2'\n");
  }
}

TEST_P(TuningLoaderForms, NameDeeperThanTheLimitIsRefusedNamingIt) {
  TuningControl tuning;
  EXPECT_FALSE(Load(tuning, kDeep));
  EXPECT_TRUE(tuning.Exists("Before"));
  EXPECT_EQ(tuning.Root().FindBranch("D0"), nullptr);
  EXPECT_EQ(tuning.Exists("After"), GetParam().readsOnAfterBad);
  ExpectMessage(2, "Error: a name of more than 64 parts; the line is refused\n");
}

TEST_P(TuningLoaderForms, WhatSaveWritesReadsBackTheSame) {
  TuningControl tuning;
  EXPECT_TRUE(Load(tuning, kRoundTrip));
  EXPECT_TRUE(m_Log->Empty()) << m_Log->Text();
  EXPECT_EQ(tuning.FindOrCreate("Long.Vector").ValueCount(), 100u);
  EXPECT_EQ(tuning.Loader().CursorPath(), (std::vector<std::string>{"Long", "Vector"}));
  // The program asks for what it asked for before; then the tree writes the same text again.
  UseAll(tuning, tuning.Root(), "");
  tuning.SetCursorName("Long.Vector");
  EXPECT_EQ(tuning.ToText(), ResourceText(kRoundTrip));
}

INSTANTIATE_TEST_SUITE_P(All, TuningLoaderForms, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<LoaderForm> &info) { return info.param.name; });

TEST(TuningRoundTrip, TheFixtureIsWhatSaveWritesForTheTreeBuiltHere) {
  TuningControl tuning;
  BuildRoundTripTree(tuning);
  const std::string text = tuning.ToText();
  // Long lines are the point of the fixture.
  const std::size_t vector = text.find("Long.Vector[] ");
  ASSERT_NE(vector, std::string::npos);
  EXPECT_GT(text.find('\n', vector) - vector, 1024u);
  EXPECT_NE(text.find(DottedName("Deep", TuningControl::CStructLoader::MAX_NAME_PARTS) + " 7.0000000000\r\n"),
            std::string::npos);
  EXPECT_EQ(text, ResourceText(kRoundTrip))
      << "tests/Tuning/fixtures/round-trip.txt is not what Save writes for this tree; write it again from ToText";
}

TEST(TuningRoundTrip, SaveAndLoadKeepEveryValueOfALongVector) {
  TempDir dir;
  TuningControl first;
  BuildRoundTripTree(first);
  ASSERT_TRUE(first.Save(dir / "values.txt"));
  TuningControl second;
  LogCapture log;
  ASSERT_TRUE(second.LoadFileOrResource(dir / "values.txt", 4321, 0));
  EXPECT_TRUE(log.Empty()) << log.Text();
  const TuningControl::CLeaf &before = first.FindOrCreate("Long.Vector");
  const TuningControl::CLeaf &after = second.FindOrCreate("Long.Vector");
  ASSERT_EQ(after.ValueCount(), before.ValueCount());
  for (std::size_t i = 0; i < before.ValueCount(); ++i) {
    EXPECT_EQ(after.Value(i).value, before.Value(i).value) << i;
  }
  EXPECT_EQ(after.Description(), before.Description());
  // The parameter after it is not lost either.
  EXPECT_TRUE(second.Exists(DottedName("Deep", TuningControl::CStructLoader::MAX_NAME_PARTS)));
}

TEST(TuningDepth, AHundredThousandLevelsAreRefusedAndTheTreeStillSaves) {
  TempDir dir;
  const std::string deep = DottedName("X", 100000);
  WriteFile(dir / "deep.txt", "A 1\n" + deep + " 1\n%" + deep + "\n(" + deep + ")\nB 2\n");
  TuningControl tuning;
  LogCapture log;
  EXPECT_FALSE(tuning.LoadFileReportingLines(dir / "deep.txt", 0));
  for (unsigned int line : {2u, 3u, 4u}) {
    EXPECT_EQ(log.Count(dir / "deep.txt" + ", line " + std::to_string(line) +
                        ": Error: a name of more than 64 parts; the line is refused\n"),
              1u)
        << line;
  }
  EXPECT_EQ(tuning.Root().FindBranch("X"), nullptr);
  EXPECT_TRUE(tuning.Exists("B"));
  EXPECT_TRUE(tuning.Loader().CursorPath().empty());
  ASSERT_TRUE(tuning.Save(dir / "values.txt"));
  EXPECT_EQ(ReadFile(dir / "values.txt"), "#A 1.0000000000\r\n#B 2.0000000000\r\n");

  // At the limit a name is taken.
  TuningControl limit;
  EXPECT_TRUE(limit.Loader().ParseLine(DottedName("X", TuningControl::CStructLoader::MAX_NAME_PARTS) + " 1"));
  EXPECT_FALSE(limit.Loader().ParseLine(DottedName("X", TuningControl::CStructLoader::MAX_NAME_PARTS + 1) + " 1"));
}
