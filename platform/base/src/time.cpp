/*
 * Answers the Windows time calls from the POSIX clocks. Tick counts and the performance counter
 * come from the monotonic clock, so setting the system time does not move them, while the calendar
 * calls read the real-time clock. Calendar values travel as Unix seconds or as FILETIME ticks of
 * 100 ns since 1601, and pass through the day-number helpers to become dates or come from them.
 * Local time is UTC shifted by the zone's offset at the moment concerned. The one piece of shared
 * state is a replaceable source for timeGetTime.
 */
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "winbase.h"
#include "mmsystem.h"
#include "platform_clock.h"

namespace {

constexpr ULONGLONG kTicksPerSecond = 10000000ull;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr ULONGLONG kEpochDifference = 11644473600ull;

std::int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened to 64 bits before multiplying, since the product passes 32 bits after about 4 seconds.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// FILETIME holds a 64-bit count in two 32-bit halves; the high half is widened before the shift so
// that its bits are kept.
ULONGLONG ToQuad(const FILETIME &ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

void FromQuad(ULONGLONG quad, FILETIME *ft) {
  ft->dwLowDateTime = static_cast<DWORD>(quad & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(quad >> 32);
}

// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the year's end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day within the March-based year. For 1970-01-01 the year is 1969 and this gives 1532 / 5 +
  // 1 - 1 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For the latter, 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives era 4, day 135080 of the era, year 369 in it and day
// 306 of that year, which comes out as 1970-01-01.
void CivilFromDays(std::int64_t z, int *year, unsigned *month, unsigned *day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing by 365, so the last day of a leap year
  // does not spill into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(y + (*month <= 2));
}

void SystemTimeFromUnix(std::int64_t seconds, long nanoseconds, SYSTEMTIME *st) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // C++ division rounds towards zero, so moments before 1970 need a step down: -1 second becomes
  // day -1 with 86399 seconds left, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int year;
  unsigned month, day;
  CivilFromDays(days, &year, &month, &day);
  st->wYear = static_cast<WORD>(year);
  st->wMonth = static_cast<WORD>(month);
  st->wDay = static_cast<WORD>(day);
  // 1970-01-01 was a Thursday.
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
  st->wHour = static_cast<WORD>(rest / 3600);
  st->wMinute = static_cast<WORD>(rest / 60 % 60);
  st->wSecond = static_cast<WORD>(rest % 60);
  st->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// Offset of local time from UTC, in seconds, at a given UTC moment.
long LocalOffsetAt(time_t utc) {
  // Starts zeroed, so the offset is 0 if localtime_r cannot convert the moment. tm_gmtoff includes
  // daylight saving time.
  tm local{};
  localtime_r(&utc, &local);
  return local.tm_gmtoff;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER *count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  count->QuadPart = MonotonicNanoseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  if (!frequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The counter is in nanoseconds, so the frequency must stay at 10^9; change one and the other
  // has to follow.
  frequency->QuadPart = 1000000000;
  return TRUE;
}

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(MonotonicNanoseconds() / 1000000); }

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

namespace {
// Null means that timeGetTime falls back to GetTickCount. It is atomic because the source may be
// replaced while other threads read the time.
std::atomic<DWORD (*)()> g_multimediaClock{nullptr};
}  // namespace

void fernmoor::platform::SetMultimediaClock(DWORD (*source)()) { g_multimediaClock = source; }

DWORD timeGetTime() {
  // Loaded once, so the pointer tested is the pointer called even if it is replaced in between.
  DWORD (*const source)() = g_multimediaClock.load();
  return source ? source() : GetTickCount();
}

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

// Nothing is recorded: the period is only checked for zero, and timeEndPeriod does the same.
MMRESULT timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

void Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    // pause returns after a signal handler has run, so the loop is what makes the sleep endless.
    for (;;) pause();
  }
  timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // nanosleep writes the time left back into request, so an interrupted sleep resumes with the
  // remainder and does not start over.
  while (nanosleep(&request, &request) != 0 && errno == EINTR) {
  }
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
  if (!time) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Moves the origin to 1601 and scales to 100 ns ticks: Unix time 0 becomes 116444736000000000.
  const ULONGLONG quad = (static_cast<ULONGLONG>(ts.tv_sec) + kEpochDifference) * kTicksPerSecond +
                         static_cast<ULONGLONG>(ts.tv_nsec / 100);
  FromQuad(quad, time);
}

void GetSystemTime(LPSYSTEMTIME time) {
  if (!time) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  SystemTimeFromUnix(ts.tv_sec, ts.tv_nsec, time);
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (!time) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The offset is added to the seconds, which are then split as if they were UTC.
  SystemTimeFromUnix(ts.tv_sec + LocalOffsetAt(ts.tv_sec), ts.tv_nsec, time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME *systemTime, LPFILETIME fileTime) {
  if (!systemTime || !fileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME &st = *systemTime;
  // The month is tested before DaysInMonth is called, which needs it in range. 1601 is the year
  // FILETIME starts in.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The day of the week is ignored, as on Windows.
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + static_cast<std::int64_t>(kEpochDifference / 86400);
  const ULONGLONG seconds = static_cast<ULONGLONG>(days) * 86400 + st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
  FromQuad(seconds * kTicksPerSecond + st.wMilliseconds * 10000ull, fileTime);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG quad = ToQuad(*fileTime);
  // Values with the top bit set are refused, which also keeps the signed arithmetic below in
  // range.
  if (quad >= 0x8000000000000000ull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Negative for dates before 1970, which SystemTimeFromUnix handles.
  const std::int64_t seconds = static_cast<std::int64_t>(quad / kTicksPerSecond) - static_cast<std::int64_t>(kEpochDifference);
  SystemTimeFromUnix(seconds, static_cast<long>(quad % kTicksPerSecond) * 100, systemTime);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG quad = ToQuad(*fileTime);
  const time_t utc = static_cast<time_t>(quad / kTicksPerSecond) - static_cast<time_t>(kEpochDifference);
  // One hour east of UTC is 3600 * 10000000 = 36000000000 ticks.
  const std::int64_t offset = static_cast<std::int64_t>(LocalOffsetAt(utc)) * static_cast<std::int64_t>(kTicksPerSecond);
  FromQuad(static_cast<ULONGLONG>(static_cast<std::int64_t>(quad) + offset), localFileTime);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME *localFileTime, LPFILETIME fileTime) {
  if (!localFileTime || !fileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG quad = ToQuad(*localFileTime);
  const time_t local = static_cast<time_t>(quad / kTicksPerSecond) - static_cast<time_t>(kEpochDifference);
  // The offset at the local moment read as UTC is right except within the hour of a change.
  const std::int64_t offset = static_cast<std::int64_t>(LocalOffsetAt(local)) * static_cast<std::int64_t>(kTicksPerSecond);
  FromQuad(static_cast<ULONGLONG>(static_cast<std::int64_t>(quad) - offset), fileTime);
  return TRUE;
}

// Both pointers must be valid. The halves are joined first, because comparing the low halves alone
// would misorder times with different high halves.
LONG CompareFileTime(const FILETIME *a, const FILETIME *b) {
  const ULONGLONG x = ToQuad(*a), y = ToQuad(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
