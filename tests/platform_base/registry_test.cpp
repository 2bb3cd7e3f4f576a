/*
 * Exercises the registry calls against hives stored as text files in a temporary directory. The
 * fixture points FERNMOOR_REGISTRY_DIR there, and its helpers create keys, write strings and read
 * them back, turning failures into marker texts. Besides going through the API, some tests work
 * from the file's side: they write a hive by hand, copy it, read its text or change it from a
 * forked process. The environment variable and the files are the shared state, so a directory must
 * be chosen before the call that should use it, and changes to either must be noticed by the next
 * call.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "windows.h"

namespace {

const char kSettings[] = "Software\\Veltmark\\Fernmoor 3D Screensaver";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { UseDirectory(dir_.Path()); }
  // May be called again within a test; later registry calls are expected to follow the new
  // directory.
  void UseDirectory(const std::string &path) { setenv("FERNMOOR_REGISTRY_DIR", path.c_str(), 1); }

  // Opens the key if it exists, otherwise creates it along with missing parents. On failure it
  // records the error and returns null. The caller owns the handle and has to close it.
  HKEY Create(HKEY root, const char *path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  // Stores the terminating zero as part of the data, so "one" takes 4 bytes; the size checks in
  // the tests count on this.
  static void SetString(HKEY key, const char *name, const std::string &text) {
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
  }
  // Reads a value as bytes through a size query first; returns the error code of the first failing call.
  static LONG Query(HKEY key, const char *name, DWORD *type, std::string *data) {
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    data->assign(size, '\0');
    status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE *>(data->data()), &size);
    // The second call reports the bytes it wrote, so data ends up as long as the value.
    data->resize(size);
    return status;
  }
  // Opens a handle of its own for each read and tells two misses apart: "<no key>" if the path
  // does not open, "<no value>" if the key is there but the read fails.
  static std::string GetString(HKEY root, const char *path, const char *name) {
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    DWORD type;
    std::string data;
    const LONG status = Query(key, name, &type, &data);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "<no value>";
    // Cuts at the first zero. Without one, find returns npos and substr keeps the whole text.
    return data.substr(0, data.find('\0'));
  }

  TempDir dir_;
};

// A value to store and expect back byte for byte. Terminating zeros must be spelled out in bytes,
// as nothing adds them.
struct TypedValue {
  const char *name;
  DWORD type;
  std::string bytes;
};

// Covers data that does not fit its type as well as data that does: a string without a zero, empty
// strings, a REG_DWORD of 3 bytes and a type number outside the named ones. The registry has to
// keep type and bytes as given, without correcting either.
std::vector<TypedValue> EveryKind() {
  std::string allBytes;
  // Holds each byte value once, zero, quote and line ends included, so a byte lost or altered in
  // the file would show.
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
  const DWORD dword = 0xDEADBEEF;
  const ULONGLONG qword = 0x0123456789ABCDEFull;
  // The explicit lengths keep zeros that a plain C string conversion would cut off:
  // "a.ssp\0b.ssp\0\0" is 5 + 1 + 5 + 1 + 1 = 13 bytes. The two numbers are taken as they lie in
  // memory.
  return {
      {"Text", REG_SZ, std::string("0: 75\0", 6)},
      {"", REG_SZ, std::string("default value\0", 14)},
      {"Unterminated", REG_SZ, "no zero"},
      {"Empty", REG_SZ, ""},
      {"Path", REG_EXPAND_SZ, std::string("%ProgramFiles%\\Veltmark\0", 24)},
      {"Lines", REG_MULTI_SZ, std::string("a.ssp\0b.ssp\0\0", 13)},
      {"Blob", REG_BINARY, allBytes},
      {"Count", REG_DWORD, std::string(reinterpret_cast<const char *>(&dword), 4)},
      {"Big", REG_QWORD, std::string(reinterpret_cast<const char *>(&qword), 8)},
      {"ShortDword", REG_DWORD, "\x01\x02\x03"},
      {"Nothing", REG_NONE, ""},
      {"Custom", 0x1234, "xyz"},
      {"Name with \"quotes\" \\ and\nnew line", REG_SZ, std::string("\xD0\x9B\xD0\xB5\xD1\x81\t\r\n\x7f\0", 11)},
  };
}

// Reads each value in two steps, a size query and then a fetch into a larger buffer. The key is
// opened anew here, so the same check serves for the original hive and for a copy in another
// directory.
void ExpectAll(HKEY root, const char *path, const std::vector<TypedValue> &values) {
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(root, path, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const TypedValue &v : values) {
    SCOPED_TRACE(v.name);
    // 0xFFFF is the type of no listed value, so a call that leaves type unset fails the
    // comparison.
    DWORD type = 0xFFFF, size = 0;
    ASSERT_EQ(RegQueryValueExA(key, v.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, v.type);
    // Fatal, because the buffer and the substr calls below are laid out by this size.
    ASSERT_EQ(size, v.bytes.size());
    // The four spare bytes reveal a write past the value's end, such as an added zero. For "no
    // zero" the buffer has 7 + 4 = 11 bytes: bigger must drop from 11 to 7 and the last four stay
    // "####".
    std::string data(size + 4, '#');
    DWORD bigger = size + 4;
    ASSERT_EQ(RegQueryValueExA(key, v.name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &bigger),
              ERROR_SUCCESS);
    EXPECT_EQ(bigger, size);
    EXPECT_EQ(data.substr(0, size), v.bytes);
    EXPECT_EQ(data.substr(size), "####");
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace

TEST_F(Registry, EveryValueKindRoundTripsThroughTheHiveFile) {
  const std::vector<TypedValue> values = EveryKind();
  HKEY key = Create(HKEY_LOCAL_MACHINE, kSettings);
  for (const TypedValue &v : values)
    ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type, reinterpret_cast<const BYTE *>(v.bytes.data()),
                             static_cast<DWORD>(v.bytes.size())),
              ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  ExpectAll(HKEY_LOCAL_MACHINE, kSettings, values);

  // A copy of the hive in another directory is read from the file alone.
  TempDir copy;
  std::filesystem::copy_file(dir_ / "local_machine.reg", copy / "local_machine.reg");
  UseDirectory(copy.Path());
  ExpectAll(HKEY_LOCAL_MACHINE, kSettings, values);
  // The text is readable.
  const std::string text = ReadWholeFile(copy / "local_machine.reg");
  EXPECT_NE(text.find("[Software\\Veltmark\\Fernmoor 3D Screensaver]"), std::string::npos);
  // The stored zero is written out as \0, which keeps strings with and without one apart in the
  // file.
  EXPECT_NE(text.find("\"Text\"=sz:\"0: 75\\0\""), std::string::npos);
  // A full REG_DWORD is written as the eight hex digits of its number, not as its bytes in memory
  // order.
  EXPECT_NE(text.find("\"Count\"=dword:deadbeef"), std::string::npos);
}

// A desktop without the installer's entries answers as Windows does without them; one an installer wrote is read
// through either view.
TEST_F(Registry, UninstallEntriesAreMissingUntilAnInstallerWritesThem) {
  const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fernmoor 3D Screensaver_is1";
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstall, 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_FILE_NOT_FOUND);
  // The parent key is missing too, not just the entry below it.
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "InstallLocation"),
            "<no key>");
  key = Create(HKEY_LOCAL_MACHINE, kUninstall);
  SetString(key, "InstallLocation", "/opt/Fernmoor 3D Screensaver/");
  RegCloseKey(key);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kUninstall, "InstallLocation"), "/opt/Fernmoor 3D Screensaver/");
  // The entry was created without a view flag and must also open through the 32-bit view.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstall, 0, KEY_READ | KEY_WOW64_32KEY, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName"), "<no value>");
}

TEST_F(Registry, HandWrittenHiveIsRead) {
  // Mixes what a hand-edited file may contain: a comment line, both kinds of line end and a value
  // line with leading spaces. The @ names the key's default value, and %25 in a key line stands
  // for a percent sign.
  dir_.Write("current_user.reg",
             "; comment\r\n"
             "[Control Panel\\Desktop]\r\n"
             "\"ScreenSaverIsSecure\"=sz:\"1\\0\"\r\n"
             "  @=dword:0000002a\n"
             "[Software\\Empty%25Key]\n");
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure"), "1");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof(value), type = 0;
  // A null name asks for the default value, the @ line above: hexadecimal 2a is 2 * 16 + 10 = 42.
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 42u);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Empty%Key", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, SizeQueriesAndShortBuffers) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, kSettings);
  SetString(key, "AppPath", "C:\\Program Files\\Fernmoor");
  // sizeof on the literal counts the terminating zero, as SetString does: 25 characters make 26
  // bytes.
  const DWORD stored = sizeof("C:\\Program Files\\Fernmoor");
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "AppPath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, stored);
  char small[4] = "abc";
  size = sizeof(small);
  // The buffer offers 4 bytes for 26. The call fails but raises size from 4 to 26, so a caller can
  // allocate that much and try again.
  EXPECT_EQ(RegQueryValueExA(key, "AppPath", nullptr, &type, reinterpret_cast<BYTE *>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, stored);
  // A buffer without a size is refused, as its length would be unknown.
  EXPECT_EQ(RegQueryValueExA(key, "AppPath", nullptr, &type, reinterpret_cast<BYTE *>(small), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // With no outputs requested the call simply tells whether the value exists.
  EXPECT_EQ(RegQueryValueExA(key, "AppPath", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, KeysAndValueNamesCompareWithoutCase) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Veltmark");
  SetString(key, "PlayList", "one");
  SetString(key, "PLAYLIST", "two");  // the same value
  RegCloseKey(key);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\veltmark", "playlist"), "two");
  DWORD disposition = 0;
  // A path in different letter case must find the existing key instead of making a second one
  // beside it.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\VELTMARK", 0, nullptr, 0, KEY_READ, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  char name[64];
  DWORD length = sizeof(name);
  // Names keep the letter case they were made with.
  HKEY software;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software", 0, KEY_READ, &software), ERROR_SUCCESS);
  ASSERT_EQ(RegEnumKeyExA(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Veltmark");
  // The previous call replaced length with the length of the name it returned, so it has to be set
  // back to the buffer size.
  length = sizeof(name);
  ASSERT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // Writing as "PLAYLIST" replaced the data, but the name from the first write stays.
  EXPECT_STREQ(name, "PlayList");
  RegCloseKey(software);
  RegCloseKey(key);
}

TEST_F(Registry, EnumerationOfValuesAndKeys) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Test");
  for (const char *name : {"Zeta", "Alpha", "Mid"}) SetString(key, name, name);
  // Neither list is created in name order, so the results below can tell sorted from unsorted
  // enumeration.
  for (const char *sub : {"beta", "Alpha", "gamma"}) RegCloseKey(Create(key, sub));

  std::vector<std::string> values;
  // The index rises until ERROR_NO_MORE_ITEMS ends the loop. length is declared inside because
  // each call overwrites it.
  for (DWORD i = 0;; ++i) {
    char name[16];
    DWORD length = sizeof(name), type = 0, size = 0;
    const LONG status = RegEnumValueA(key, i, name, &length, nullptr, &type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    // The name length leaves out the terminating zero while the data size includes it. Each value
    // holds its own name, so "Zeta" gives length 4 and size 5.
    EXPECT_EQ(length, std::strlen(name));
    EXPECT_EQ(size, length + 1);
    values.push_back(name);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));  // in the order they were set

  std::vector<std::string> keys;
  for (DWORD i = 0;; ++i) {
    char name[16];
    DWORD length = sizeof(name);
    FILETIME written{};
    const LONG status = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, &written);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    // The high part stays zero just for the first seven minutes or so of 1601, where FILETIME
    // starts, so a nonzero one shows that a write time was filled in.
    EXPECT_NE(written.dwHighDateTime, 0u);
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));  // in name order
  // The old form, as the settings import walks sub-keys.
  std::vector<std::string> oldForm;
  char buffer[2048];
  // Any error ends this loop, so the check of index 3 below confirms that it ended for lack of
  // further keys.
  for (DWORD i = 0; RegEnumKeyA(key, i, buffer, sizeof(buffer)) == ERROR_SUCCESS; ++i) oldForm.push_back(buffer);
  EXPECT_EQ(oldForm, keys);
  EXPECT_EQ(RegEnumKeyA(key, 3, buffer, sizeof(buffer)), ERROR_NO_MORE_ITEMS);

  char tiny[3];
  DWORD length = sizeof(tiny);
  // Three bytes are too few for "Zeta", and likewise for the key "Alpha" below. length is set
  // again in between, as a failing call may change it.
  EXPECT_EQ(RegEnumValueA(key, 0, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  length = sizeof(tiny);
  EXPECT_EQ(RegEnumKeyExA(key, 0, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  DWORD subKeys = 0, valueCount = 0, maxName = 0, maxData = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(valueCount, 3u);
  // The longest value name, "Alpha", counts 5 characters without its zero; the longest data is the
  // same text with its zero, 6 bytes.
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 6u);
  RegCloseKey(key);
}

TEST_F(Registry, DeletingValuesAndKeys) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, kSettings);
  SetString(key, "Old", "x");
  // Deleting matches names without regard to case, so the value is gone under both spellings.
  EXPECT_EQ(RegDeleteValueA(key, "old"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "Old"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kSettings, "Old"), "<no value>");

  // Closing the handle leaves the key itself in place, so the parent now has a sub-key.
  RegCloseKey(Create(key, "Child"));
  HKEY parent;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Veltmark", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "Fernmoor 3D Screensaver"), ERROR_ACCESS_DENIED);  // it has a sub-key
  EXPECT_EQ(RegDeleteKeyA(key, "child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "Child"), ERROR_FILE_NOT_FOUND);
  // With the sub-key gone the key can be deleted, even though the handle key still refers to it.
  EXPECT_EQ(RegDeleteKeyA(parent, "Fernmoor 3D Screensaver"), ERROR_SUCCESS);
  // A handle to a deleted key says so.
  EXPECT_EQ(RegSetValueExA(key, "New", 0, REG_SZ, reinterpret_cast<const BYTE *>("x"), 2), ERROR_KEY_DELETED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "New", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  // An empty path names the handle's own key, here a root, and deleting that is refused.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
  // Handles are closed even when their key no longer exists.
  RegCloseKey(parent);
  RegCloseKey(key);
}

TEST_F(Registry, OpenChecksPathsAccessAndHandles) {
  HKEY key;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, kSettings));
  // A leading or doubled backslash makes a bad path, but a single trailing one is accepted.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\\\Veltmark", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Veltmark\\", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Read access does not allow writing, as on Windows.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "X", 0, REG_SZ, reinterpret_cast<const BYTE *>("x"), 2), ERROR_ACCESS_DENIED);
  // X does not exist, yet the answer is not "file not found": access is checked before the value
  // is looked up.
  EXPECT_EQ(RegDeleteValueA(key, "X"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  DWORD size = 0;
  // The reverse case: a handle opened just for writing cannot even ask for a size.
  EXPECT_EQ(RegQueryValueExA(key, "X", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The variable still holds the old handle, and both a second close and a read through it must be
  // recognised as invalid.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "X", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // The predefined roots accept a close without an error.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, Wow64ViewFlagsSeeTheOneView) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, kSettings, KEY_SET_VALUE | KEY_WOW64_64KEY);
  SetString(key, "Language", "English");
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  RegCloseKey(key);
  // 0 stands for no view flag. The value was written with the 64-bit flag and must be found in all
  // three ways.
  for (REGSAM view : {0, KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_READ | view, &key), ERROR_SUCCESS);
    char text[32];
    DWORD size = sizeof(text);
    EXPECT_EQ(RegQueryValueExA(key, "Language", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "English");
    RegCloseKey(key);
  }
}

TEST_F(Registry, RootsAreSeparateHivesInTheChosenDirectory) {
  HKEY machine = Create(HKEY_LOCAL_MACHINE, "Software\\Shared");
  HKEY user = Create(HKEY_CURRENT_USER, "Software\\Shared");
  SetString(machine, "Where", "machine");
  SetString(user, "Where", "user");
  RegCloseKey(machine);
  RegCloseKey(user);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, "Software\\Shared", "Where"), "machine");
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Shared", "Where"), "user");
  // A third root sees neither key, although both of the others have one at this path.
  EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, "Software\\Shared", "Where"), "<no key>");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "local_machine.reg"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "current_user.reg"));

  // Without the setting the registry lives under the configuration home.
  unsetenv("FERNMOOR_REGISTRY_DIR");
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Elsewhere"));
  EXPECT_TRUE(std::filesystem::exists(config / "fernmoor/registry/current_user.reg"));
  // The key made earlier belongs to the first directory; finding it here would mean that stale
  // contents were kept after the switch.
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Shared", "Where"), "<no key>");
}

TEST_F(Registry, MalformedHiveIsAnErrorAndIsNeverOverwritten) {
  // In turn: an open quote, a value before any key, a dword with too few digits, a bad hex digit,
  // an unknown escape, an empty path part, two names that differ in case alone, a missing bracket,
  // stray text, and a zero character in a key name and in a value name.
  const std::string broken[] = {
      "[Software]\n\"Name\"=sz:\"unterminated\n",
      "\"Orphan\"=dword:00000001\n",
      "[Software]\n\"A\"=dword:123\n",
      "[Software]\n\"A\"=hex:0g\n",
      "[Software]\n\"A\"=sz:\"x\\q\"\n",
      "[Software\\\\Double]\n",
      "[Software]\n\"A\"=sz:\"1\"\n\"a\"=sz:\"2\"\n",
      "[Software\n",
      "garbage\n",
      "[Soft%00ware]\n",
      "[Software]\n\"a\\0b\"=sz:\"\"\n",
  };
  for (const std::string &content : broken) {
    SCOPED_TRACE(content);
    dir_.Write("local_machine.reg", content);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_BADDB);
    // Changes must fail before anything is saved, because rewriting the file from a failed parse
    // would lose what could still be mended by hand. The comparison at the end of the loop checks
    // this.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "Top", 0, REG_SZ, reinterpret_cast<const BYTE *>("x"), 2),
              ERROR_BADDB);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software"), ERROR_BADDB);
    EXPECT_EQ(ReadWholeFile(dir_ / "local_machine.reg"), content);
  }
  // Mended on disk, it is read again.
  dir_.Write("local_machine.reg", "[Software]\n\"A\"=sz:\"fixed\\0\"\n");
  // The earlier failure must not stick: the file is read anew, without a restart.
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, "Software", "A"), "fixed");
}

TEST_F(Registry, UnreadableHiveIsAnError) {
  std::filesystem::create_directory(dir_ / "local_machine.reg");  // cannot be read as a file
  HKEY key;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "Top", 0, REG_SZ, reinterpret_cast<const BYTE *>("x"), 2), ERROR_BADDB);
  // The failed write must not have put a file in the directory's place.
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "local_machine.reg"));
}

TEST_F(Registry, ChangesByAnotherProcessAreSeen) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, kSettings);
  SetString(key, "Value", "before");
  // Reading once before the fork gives this process the chance to hold the hive in memory, so the
  // later read shows whether it notices that the file changed.
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kSettings, "Value"), "before");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY own;
    bool ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_SET_VALUE, &own) == ERROR_SUCCESS &&
              RegSetValueExA(own, "Value", 0, REG_SZ, reinterpret_cast<const BYTE *>("after"), 6) == ERROR_SUCCESS;
    // The exit code carries the result to the parent, and _exit keeps the child from returning
    // into the test run.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  // Waiting first makes sure the child's write is finished before the value is read.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kSettings, "Value"), "after");
  RegCloseKey(key);
}

TEST_F(Registry, TwoProcessesWritingAtOnceKeepEachOthersValues) {
  // Made before the fork, since the children just open this key.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, kSettings));
  constexpr int kPerProcess = 40;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      HKEY own;
      bool ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_SET_VALUE, &own) == ERROR_SUCCESS;
      for (int i = 0; ok && i < kPerProcess; ++i) {
        // The process number is part of the name, P0_0 to P0_39 and P1_0 to P1_39, so the two
        // processes do not touch the same value and a missing one means a lost change.
        const std::string name = std::string("P") + std::to_string(p) + "_" + std::to_string(i);
        ok = RegSetValueExA(own, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(name.c_str()),
                            static_cast<DWORD>(name.size() + 1)) == ERROR_SUCCESS;
        // Keys too: creating one is a change of the hive like any other.
        HKEY sub;
        ok = ok && RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("Software\\K" + name).c_str(),
                                   0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr) == ERROR_SUCCESS;
        if (ok) RegCloseKey(sub);
      }
      // Ends the child here; otherwise it would go on with the loop and fork children of its own.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // If one process saved a hive it had read before the other's change, some of the 80 values or 80
  // keys would be missing.
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kPerProcess; ++i) {
      const std::string name = std::string("P") + std::to_string(p) + "_" + std::to_string(i);
      // Each value holds its own name, so data stored under the wrong name would show as well.
      EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kSettings, name.c_str()), name);
      HKEY sub;
      EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\K" + name).c_str(), 0, KEY_READ, &sub), ERROR_SUCCESS);
      RegCloseKey(sub);
    }
  }
  // No temporary files are left behind.
  for (const auto &entry : std::filesystem::directory_iterator(dir_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
