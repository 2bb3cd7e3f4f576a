/*
 * Checks the result macros, the last error's separation between threads, and the sizes and
 * comparison of basic Windows types.
 */
#include <thread>

#include <gtest/gtest.h>

#include "windows.h"

TEST(PlatformErrors, ResultMacrosFollowTheSignBit) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(static_cast<DWORD>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), 0x80070002u);
  // Success maps to S_OK itself, without the 0x8007 prefix that error 2 gets in the line above.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
}

TEST(PlatformErrors, LastErrorIsPerThread) {
  SetLastError(ERROR_ALREADY_EXISTS);
  // The odd starting value makes the check fail if the thread never stores its own last error.
  DWORD seen = 12345;
  std::thread([&] { seen = GetLastError(); }).join();
  EXPECT_EQ(seen, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), 183u);
}

TEST(PlatformTypes, SizesMatchWindows) {
  static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2 && sizeof(BYTE) == 1);
  static_assert(sizeof(GUID) == 16 && sizeof(RECT) == 16 && sizeof(LARGE_INTEGER) == 8);
  GUID a = IID_IUnknown;
  EXPECT_TRUE(IsEqualGUID(a, IID_IUnknown));
  a.Data4[7] = 0;
  EXPECT_FALSE(a == IID_IUnknown);
}
