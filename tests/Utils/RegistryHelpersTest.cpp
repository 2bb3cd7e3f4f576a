/*
 * Checks reading and writing single registry strings, including the result codes and what happens
 * to the caller's text on failure. The fixture points the registry at a temporary directory
 * through an environment variable, so values live in files there. SetRaw goes past the helpers to
 * the registry functions, which lets a test store types and byte lengths that WriteRegistryString
 * would not produce.
 */
#include "Engine/Utils/RegistryHelpers.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"

namespace {

const char KEY[] = "Software\\Veltmark";

// Every test runs against a registry of its own.
class RegistryHelpers : public ::testing::Test {
protected:
  void SetUp() override { setenv("FERNMOOR_REGISTRY_DIR", m_Dir.Path().c_str(), 1); }
  void TearDown() override { unsetenv("FERNMOOR_REGISTRY_DIR"); }

  // Stores raw bytes of any type, as another program could have left them.
  static void SetRaw(const char *name, DWORD type, const std::string &bytes) {
    HKEY key = nullptr;
    // The class parameter of RegCreateKeyExA is a non-const char pointer, so a string literal
    // cannot be passed.
    char emptyClass[] = "";
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, KEY, 0, emptyClass, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Exactly the given bytes are stored; a terminating zero is there only if the caller includes
    // one.
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  TempDir m_Dir;
};

}  // namespace

TEST_F(RegistryHelpers, ThisBuildIsNotUnderWow64) { EXPECT_FALSE(IsWow64()); }

TEST_F(RegistryHelpers, WrittenStringsReadBack) {
  // The third literal is split before "e" because the compiler would otherwise take that letter as
  // a further hex digit of "\x9f".
  const std::string texts[] = {"1", "C:\\Program Files\\Fernmoor", "Gr\xc3\xbc\xc3\x9f" "e", std::string(3000, 'x')};
  for (bool view64 : {false, true}) {
    for (const std::string &text : texts) {
      ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, KEY, "AppPath", text, view64), S_OK);
      // Preset so that a read which reports success without storing anything is noticed.
      std::string read = "unchanged";
      ASSERT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, KEY, "AppPath", read, view64), S_OK);
      EXPECT_EQ(read, text);
    }
  }
}

TEST_F(RegistryHelpers, WriteStoresTheTerminatingZero) {
  // No part of this key exists yet: writing creates all its levels.
  ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "Software\\Veltmark\\Deep\\Key", "Language", "de", false), S_OK);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Veltmark\\Deep\\Key", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  // A null data pointer asks for the type and size alone.
  ASSERT_EQ(RegQueryValueExA(key, "Language", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Two characters of "de" and the zero.
  EXPECT_EQ(size, 3u);
}

TEST_F(RegistryHelpers, FailuresReturnEFailAndLeaveTheText) {
  // The explicit length is needed because the text would otherwise end at the first zero byte.
  SetRaw("Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
  SetRaw("Blob", REG_BINARY, "abc");
  struct Case {
    HKEY root;
    const char *key;
    const char *value;
  };
  // A missing key, a missing value, two values that are not strings, and a value that exists only
  // under the other root.
  const Case cases[] = {
      {HKEY_LOCAL_MACHINE, "Software\\Missing", "AppPath"},
      {HKEY_LOCAL_MACHINE, KEY, "Missing"},
      {HKEY_LOCAL_MACHINE, KEY, "Number"},
      {HKEY_LOCAL_MACHINE, KEY, "Blob"},
      {HKEY_CURRENT_USER, KEY, "Number"},
  };
  for (const Case &c : cases) {
    std::string text = "default";
    EXPECT_EQ(ReadRegistryString(c.root, c.key, c.value, text, false), E_FAIL) << c.key << " " << c.value;
    EXPECT_EQ(text, "default");
  }
}

TEST_F(RegistryHelpers, StoredBytesAreReadUpToTheFirstZeroAndNoFurther) {
  struct Case {
    std::string bytes;
    const char *expected;
  };
  // In the last case the six bytes are "ab", a zero, "cd" and the literal's own zero; reading
  // stops after "ab".
  const Case cases[] = {
      {std::string(), "default"},         // size 0: success, text unchanged
      {std::string("\0", 1), ""},         // a zero only: the empty text
      {"no terminator", "no terminator"}, // never read past the size
      {std::string("ab\0cd", 6), "ab"},
  };
  for (const Case &c : cases) {
    SetRaw("Value", REG_SZ, c.bytes);
    std::string text = "default";
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, KEY, "Value", text, true), S_OK);
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(RegistryHelpers, UnreadableHiveIsAnErrorAndKeepsItsContents) {
  const std::string garbage = "this is not a hive\n\x01\x02[[[\n";
  const std::string hive = m_Dir.Write("local_machine.reg", garbage);
  std::string text = "default";
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, KEY, "AppPath", text, false), E_FAIL);
  EXPECT_EQ(text, "default");
  // Writing must fail too: starting afresh from an unreadable hive would wipe out what the file
  // holds.
  EXPECT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, KEY, "AppPath", "new", false), E_FAIL);
  EXPECT_EQ(ReadWholeFile(hive), garbage);
}
