/*
 * Exercises the Win32 resource calls against data packed into the test program itself. Lookups go
 * from a name and type through FindResourceA to a handle, and Contents turns that handle into text
 * that can be compared. Label does the same for the identifiers an enumeration hands out. The
 * expected names, numbers and texts are literals in the tests, so a change to the packed resources
 * has to be matched here, including in the tests that expect a lookup to fail.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

// Takes the length from SizeofResource rather than from a terminator, so a zero byte inside the
// data would be kept. The text is copied before FreeResource, so the result does not depend on the
// loaded handle.
std::string Contents(HRSRC resource) {
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void *data = LockResource(loaded);
  const DWORD size = SizeofResource(GetModuleHandleA(nullptr), resource);
  std::string text(static_cast<const char *>(data), size);
  FreeResource(loaded);
  return text;
}

// Resource types and names as the enumeration gives them: numbers as their decimal text with '#'.
std::string Label(LPCSTR id) {
  // A numeric identifier is a small integer stored in the pointer itself. It has to be recognised
  // before the value is read as a string, or the number would be dereferenced as an address.
  if (!IS_INTRESOURCE(id)) return id;
  std::string label = "#";
  label += std::to_string(reinterpret_cast<ULONG_PTR>(id));
  return label;
}

}  // namespace

TEST(Resources, NamesCompareWithoutLetterCase) {
  for (const char *name : {"NewFont.fnt", "NEWFONT.FNT", "newfont.fnt"}) {
    SCOPED_TRACE(name);
    HRSRC found = FindResourceA(nullptr, name, RT_RCDATA);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Contents(found), "info face=\"Small\"\nchars count=95\n");
  }
  // RT_RCDATA is the numbered type 10, so both spellings of the type must lead to the very same
  // handle, not merely to equal contents.
  EXPECT_EQ(FindResourceA(nullptr, "SPECULAR.xml", RT_RCDATA), FindResourceA(nullptr, "specular.xml", MAKEINTRESOURCE(10)));
  ASSERT_NE(FindResourceA(nullptr, "strings.TXT", "text"), nullptr);
  EXPECT_EQ(Contents(FindResourceA(nullptr, "Strings.txt", "TEXT")), "first line\nsecond line\n");
}

TEST(Resources, NumberedResourcesAndNumberedTypes) {
  HRSRC tuning = FindResourceA(nullptr, MAKEINTRESOURCE(108), "CONTROLFILE");
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(Contents(tuning), "Camera.Speed = 1.5\r\nCamera.Fov = 60\r\n");
  // A string of '#' and decimal digits stands for the number, so "#108" finds what
  // MAKEINTRESOURCE(108) finds.
  EXPECT_EQ(FindResourceA(nullptr, "#108", "controlfile"), tuning);
  EXPECT_EQ(Contents(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(11), RT_RCDATA)), "<Languages/>\n");
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCE(111), RT_RCDATA), nullptr);
  HRSRC empty = FindResourceA(nullptr, "EMPTY", MAKEINTRESOURCE(300));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, empty), 0u);
  // An empty resource still yields a pointer. Null therefore means failure, and the size of 0 is
  // what tells that there is no data.
  EXPECT_NE(LockResource(LoadResource(nullptr, empty)), nullptr);
}

TEST(Resources, GeneratedAssetIsPacked) {
  HRSRC generated = FindResourceA(nullptr, "generated.txt", RT_RCDATA);
  ASSERT_NE(generated, nullptr);
  EXPECT_EQ(Contents(generated), "made at build time\n");
}

TEST(Resources, MissingResourcesReportWhatIsMissing) {
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, "NoSuch.fnt", RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(nullptr, "NewFont.fnt", RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // Names before, between and after those of a type.
  for (LPCSTR name : std::initializer_list<LPCSTR>{MAKEINTRESOURCE(1), MAKEINTRESOURCE(109), MAKEINTRESOURCE(60000), "AAA", "ZZZ"}) {
    EXPECT_EQ(FindResourceA(nullptr, name, "CONTROLFILE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(nullptr, name, RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  }
  // Only the program's own module holds them.
  EXPECT_EQ(FindResourceA(GetModuleHandleA("kernel32"), "NewFont.fnt", RT_RCDATA), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(Resources, EnumerationListsNamesInCapitalsThenNumbers) {
  std::vector<std::string> types;
  ASSERT_TRUE(EnumResourceTypesA(
      nullptr,
      [](HMODULE, LPSTR type, LONG_PTR param) -> BOOL {
        // The callback is a plain function pointer, so the lambda cannot capture, and the vector
        // travels through param instead.
        reinterpret_cast<std::vector<std::string> *>(param)->push_back(Label(type));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&types)));
  EXPECT_EQ(types, (std::vector<std::string>{"CONTROLFILE", "TEXT", "#10", "#300"}));

  std::vector<std::string> names;
  ASSERT_TRUE(EnumResourceNamesA(
      nullptr, RT_RCDATA,
      [](HMODULE, LPCSTR, LPSTR name, LONG_PTR param) -> BOOL {
        reinterpret_cast<std::vector<std::string> *>(param)->push_back(Label(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names)));
  // Strings come sorted before numbers, and numbers sort by value: 11, then 111.
  EXPECT_EQ(names, (std::vector<std::string>{"DIFFUSE.XML", "GENERATED.TXT", "NEWFONT.FNT", "SPECULAR.XML", "#11",
                                             "#111"}));

  // A callback that returns FALSE stops the enumeration.
  int calls = 0;
  EXPECT_FALSE(EnumResourceNamesA(
      nullptr, RT_RCDATA,
      [](HMODULE, LPCSTR, LPSTR, LONG_PTR param) -> BOOL {
        ++*reinterpret_cast<int *>(param);
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(EnumResourceNamesA(
      nullptr, RT_BITMAP, [](HMODULE, LPCSTR, LPSTR, LONG_PTR) -> BOOL { return TRUE; }, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(Resources, DataIsReadInPlaceAndEndsWithAZero) {
  HRSRC found = FindResourceA(nullptr, "DIFFUSE.XML", RT_RCDATA);
  ASSERT_NE(found, nullptr);
  const char *first = static_cast<const char *>(LockResource(LoadResource(nullptr, found)));
  const char *second = static_cast<const char *>(LockResource(LoadResource(nullptr, found)));
  // Loading the same resource twice gives one address, which shows that no copy is made for each
  // load.
  EXPECT_EQ(first, second);
  // The zero lies one past the reported size, so text can be used as a C string although the size
  // does not count it.
  EXPECT_EQ(first[SizeofResource(nullptr, found)], '\0');
  EXPECT_EQ(std::strlen(first), SizeofResource(nullptr, found));
}
