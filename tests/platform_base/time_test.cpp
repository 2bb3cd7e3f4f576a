#include <ctime>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

ULONGLONG Quad(const FILETIME &ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
  SYSTEMTIME st{};
  st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s, st.wMilliseconds = ms;
  return st;
}

}  // namespace

TEST(Time, PerformanceCounterIsMonotonicAndFollowsSleep) {
  LARGE_INTEGER frequency, start, end;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 1000);
  ASSERT_TRUE(QueryPerformanceCounter(&start));
  const DWORD tickStart = timeGetTime();
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&end));
  EXPECT_GE(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart), 0.019);
  EXPECT_GE(timeGetTime() - tickStart, 19u);
  EXPECT_GE(GetTickCount(), tickStart);
}

TEST(Time, MultimediaTimerCapsAndPeriods) {
  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_GE(caps.wPeriodMax, caps.wPeriodMin);
  EXPECT_NE(timeGetDevCaps(nullptr, sizeof(caps)), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_NE(timeGetDevCaps(&caps, 1), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
}

TEST(Time, FileTimesCount100NanosecondsSince1601) {
  const struct {
    SYSTEMTIME st;
    ULONGLONG quad;
    WORD dayOfWeek;
  } cases[] = {
      {Make(1601, 1, 1, 0, 0, 0, 0), 0ull, 1},
      {Make(1970, 1, 1, 0, 0, 0, 0), 116444736000000000ull, 4},
      {Make(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ull, 2},
      // The fixed moment of the test mode: a Monday.
      {Make(2022, 8, 1, 1, 35, 25, 0), 133037913250000000ull, 1},
      {Make(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ull, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.st.wYear);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(Quad(ft), c.quad);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wMinute, c.st.wMinute);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
  }
}

TEST(Time, InvalidSystemTimesAreRefused) {
  const SYSTEMTIME bad[] = {Make(1600, 12, 31, 0, 0, 0, 0), Make(2023, 2, 29, 0, 0, 0, 0), Make(2024, 13, 1, 0, 0, 0, 0),
                            Make(2024, 4, 31, 0, 0, 0, 0),  Make(2024, 1, 1, 24, 0, 0, 0), Make(2024, 1, 1, 0, 0, 0, 1000),
                            Make(2024, 1, 0, 0, 0, 0, 0)};
  for (const SYSTEMTIME &st : bad) {
    FILETIME ft{123, 456};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  const FILETIME tooLarge{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST(Time, SystemAndLocalTimeAgreeWithTheCLibrary) {
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  const std::time_t now = std::time(nullptr);
  std::tm utcParts{}, localParts{};
  gmtime_r(&now, &utcParts);
  localtime_r(&now, &localParts);
  EXPECT_EQ(utc.wYear, utcParts.tm_year + 1900);
  EXPECT_EQ(utc.wDayOfWeek, utcParts.tm_wday);
  EXPECT_EQ(local.wYear, localParts.tm_year + 1900);
  EXPECT_EQ(local.wDay, localParts.tm_mday);
  EXPECT_NEAR(local.wHour * 60 + local.wMinute, localParts.tm_hour * 60 + localParts.tm_min, 1);
  FILETIME asFileTime, fromParts;
  GetSystemTimeAsFileTime(&asFileTime);
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &fromParts));
  EXPECT_LT(Quad(asFileTime) - Quad(fromParts), 10000000ull * 5);
}

TEST(Time, LocalFileTimeShiftsByTheZoneOffset) {
  setenv("TZ", "UTC-3", 1);
  tzset();
  const SYSTEMTIME noon = Make(2024, 6, 1, 12, 0, 0, 0);
  FILETIME utc, local, back;
  ASSERT_TRUE(SystemTimeToFileTime(&noon, &utc));
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(Quad(local) - Quad(utc), 3ull * 3600 * 10000000);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(Quad(back), Quad(utc));
  EXPECT_EQ(CompareFileTime(&utc, &local), -1);
  EXPECT_EQ(CompareFileTime(&local, &utc), 1);
  EXPECT_EQ(CompareFileTime(&utc, &back), 0);
}
