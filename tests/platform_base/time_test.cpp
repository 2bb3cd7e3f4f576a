/*
 * Checks the Win32 clocks, the multimedia timer and the conversions between calendar times and
 * file times. Quad, Make and UnixSeconds bridge the formats: Make builds a calendar time, Quad
 * joins the halves of a file time, and UnixSeconds chains a conversion with Quad to reach the C
 * library's scale. Conversions are tested with fixed values, while live clocks are tested by
 * bounds, because their exact reading cannot be known beforehand.
 */
#include <cstdint>
#include <ctime>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
ULONGLONG Quad(const FILETIME &ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// The day of the week stays 0, so a weekday found after a round trip was computed by the
// conversion and not carried over.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
  SYSTEMTIME st{};
  st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s, st.wMilliseconds = ms;
  return st;
}

// Seconds since 1970 of a SYSTEMTIME read as if it were UTC.
std::int64_t UnixSeconds(const SYSTEMTIME &st) {
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  // A file time has 10000000 ticks a second, and 1970 begins 11644473600 seconds after 1601. The
  // ticks 116444736000000000 thus give 11644473600 and, after the subtraction, 0. Milliseconds are
  // cut off by the division.
  return static_cast<std::int64_t>(Quad(ft) / 10000000ull) - 11644473600ll;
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
  // Counts divided by the frequency give seconds. The bound is 0.019 rather than 0.020, leaving a
  // millisecond for clocks that round differently.
  EXPECT_GE(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart), 0.019);
  // The unsigned difference stays right even if the millisecond counter wraps between the two
  // readings.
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
  // 0 lies below the smallest supported period, which the caps gave as 1.
  EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
}

TEST(Time, FileTimesCount100NanosecondsSince1601) {
  // Weekdays count from Sunday as 0, so 1 January 1601, a Monday, has 1 along with tick 0. The
  // last row is the final millisecond of the year 30827, whose tick count still fits below the top
  // bit.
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
  // Each entry breaks one rule: a year before 1601, 29 February outside a leap year, month 13, 31
  // April, hour 24, millisecond 1000 and day 0.
  const SYSTEMTIME bad[] = {Make(1600, 12, 31, 0, 0, 0, 0), Make(2023, 2, 29, 0, 0, 0, 0), Make(2024, 13, 1, 0, 0, 0, 0),
                            Make(2024, 4, 31, 0, 0, 0, 0),  Make(2024, 1, 1, 24, 0, 0, 0), Make(2024, 1, 1, 0, 0, 0, 1000),
                            Make(2024, 1, 0, 0, 0, 0, 0)};
  for (const SYSTEMTIME &st : bad) {
    FILETIME ft{123, 456};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The low half comes first in the initializer, so this sets the top bit of the joined value, the
  // first tick count that is refused.
  const FILETIME tooLarge{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

// The readings are taken between two readings of the C library's clock, so they are checked against that interval:
// no second, minute or day may turn between the readings being compared.
TEST(Time, SystemAndLocalTimeAgreeWithTheCLibrary) {
  timespec before{}, after{};
  clock_gettime(CLOCK_REALTIME, &before);
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  FILETIME asFileTime;
  GetSystemTimeAsFileTime(&asFileTime);
  clock_gettime(CLOCK_REALTIME, &after);
  const std::int64_t first = before.tv_sec, last = after.tv_sec;

  const std::int64_t utcSeconds = UnixSeconds(utc);
  // utc is cut to whole seconds, as are both bounds, so the comparison holds even when all
  // readings fall within one second.
  EXPECT_GE(utcSeconds, first);
  EXPECT_LE(utcSeconds, last);
  const std::time_t utcMoment = static_cast<std::time_t>(utcSeconds);
  std::tm utcParts{};
  gmtime_r(&utcMoment, &utcParts);
  EXPECT_EQ(utc.wDayOfWeek, utcParts.tm_wday);

  // Local time is UTC shifted by the zone's offset at that moment (either end, should the offset change between).
  const std::int64_t localSeconds = UnixSeconds(local);
  bool withinAtSomeOffset = false;
  for (std::time_t at : {static_cast<std::time_t>(first), static_cast<std::time_t>(last)}) {
    std::tm parts{};
    localtime_r(&at, &parts);
    // Taking the zone's offset from the local seconds leads back to UTC, which must lie in the
    // same interval.
    const std::int64_t asUtc = localSeconds - parts.tm_gmtoff;
    withinAtSomeOffset = withinAtSomeOffset || (asUtc >= first && asUtc <= last);
  }
  EXPECT_TRUE(withinAtSomeOffset) << local.wYear << "-" << local.wMonth << "-" << local.wDay << " " << local.wHour
                                  << ":" << local.wMinute << ":" << local.wSecond;

  const ULONGLONG fileTicks = Quad(asFileTime);
  // Nanoseconds divided by 100 are ticks. Here the bounds are as fine as the file time itself, not
  // whole seconds.
  EXPECT_GE(fileTicks, (static_cast<ULONGLONG>(first) + 11644473600ull) * 10000000ull +
                           static_cast<ULONGLONG>(before.tv_nsec) / 100);
  EXPECT_LE(fileTicks, (static_cast<ULONGLONG>(last) + 11644473600ull) * 10000000ull +
                           static_cast<ULONGLONG>(after.tv_nsec) / 100);
}

TEST(Time, LocalFileTimeShiftsByTheZoneOffset) {
  // In POSIX notation the sign is reversed: "UTC-3" is a zone three hours ahead of UTC. Noon
  // becomes 15:00, a shift of 10800 seconds or 108000000000 ticks.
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
