/*
 * Checks that the Windows locale calls answer from the POSIX locale variables of the environment.
 * Cases pick a locale with UseLocale, then compare the results of the language, nation and date
 * calls with fixed expectations. Info wraps the size-then-fill pattern of GetLocaleInfoA and turns
 * a failure into a marker text, so tests can compare strings directly. The environment is the
 * shared state: a locale has to be set before the call that should see it, and a later change
 * within a case must take effect on the next call.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

// Sets the environment's locale for the rest of the test case (each case runs in a process of its own).
void UseLocale(const char *name) {
  // These outrank LANG, so one inherited from the shell would hide the name set below.
  for (const char *variable : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_MEASUREMENT", "LC_CTYPE"}) unsetenv(variable);
  setenv("LANG", name, 1);
}

std::string Info(LCID lcid, LCTYPE type) {
  // The size counts the terminating zero: "de" gives 3, and the last line cuts it back to 2
  // characters.
  const int size = GetLocaleInfoA(lcid, type, nullptr, 0);
  if (size <= 0) return "<failed>";
  std::string text(static_cast<size_t>(size), '\0');
  EXPECT_EQ(GetLocaleInfoA(lcid, type, text.data(), size), size);
  return text.substr(0, static_cast<size_t>(size) - 1);
}

}  // namespace

TEST(Locale, UserSettingsFollowTheEnvironment) {
  // The last two rows name no language or country and are expected to act as US English; en_GB
  // shows that the encoding suffix is optional.
  const struct {
    const char *posix;
    const char *language;
    const char *clock;  // LOCALE_ITIME: "1" for 24 hours
    GEOID nation;
    const char *iso2;
  } cases[] = {
      {"en_US.UTF-8", "en", "0", 244, "US"},
      {"de_DE.UTF-8", "de", "1", 94, "DE"},
      {"ru_RU.UTF-8", "ru", "1", 203, "RU"},
      {"en_GB", "en", "1", 242, "GB"},
      {"C.UTF-8", "en", "0", 244, "US"},
      {"POSIX", "en", "0", 244, "US"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.posix);
    UseLocale(c.posix);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ITIME), c.clock);
    EXPECT_EQ(Info(GetUserDefaultUILanguage(), LOCALE_SISO639LANGNAME), c.language);
    DWORD nation = 0;
    // With LOCALE_RETURN_NUMBER the buffer receives a DWORD instead of text, and the result is its
    // size in bytes, 4.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPSTR>(&nation), sizeof(nation)),
              static_cast<int>(sizeof(DWORD)));
    EXPECT_EQ(nation, static_cast<DWORD>(c.nation));
    const GEOID geo = GetUserGeoID(GEOCLASS_NATION);
    EXPECT_EQ(geo, c.nation);
    char iso2[3];
    EXPECT_EQ(GetGeoInfoA(geo, GEO_ISO2, nullptr, 0, 0), 3);
    EXPECT_EQ(GetGeoInfoA(geo, GEO_ISO2, iso2, sizeof(iso2), 0), 3);
    EXPECT_STREQ(iso2, c.iso2);
  }
}

TEST(Locale, CategoriesAndLcAllTakePrecedence) {
  UseLocale("en_US.UTF-8");
  // LC_TIME governs the clock alone, so a 24-hour clock and English come out together.
  setenv("LC_TIME", "de_DE.UTF-8", 1);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ITIME), "1");
  EXPECT_EQ(Info(GetUserDefaultUILanguage(), LOCALE_SISO639LANGNAME), "en");
  // LC_ALL outranks LANG, which still says en_US.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(Info(GetUserDefaultUILanguage(), LOCALE_SISO639LANGNAME), "fr");
  EXPECT_EQ(GetUserGeoID(GEOCLASS_NATION), 84);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SNAME), "fr-FR");
}

TEST(Locale, UnknownPlacesAndLanguagesAreReported) {
  UseLocale("xx_QQ.UTF-8");
  EXPECT_EQ(GetUserGeoID(GEOCLASS_NATION), GEOID_NOT_AVAILABLE);
  EXPECT_EQ(GetUserDefaultUILanguage(), static_cast<LANGID>(LOCALE_CUSTOM_UI_DEFAULT));
  DWORD nation = 0;
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPSTR>(&nation), sizeof(nation)),
            0);
  char text[8];
  EXPECT_EQ(GetGeoInfoA(12345, GEO_ISO2, text, sizeof(text), 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The last error is read straight after each failing call, before another call can replace it.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, text, sizeof(text)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  // The answer needs 2 bytes, a digit and the terminating zero, so 1 is too few.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, text, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Locale, SpecificLanguageIdentifiers) {
  UseLocale("de_DE.UTF-8");
  // The low ten bits are the primary language and the rest the sublanguage: 0x0407 is language 7,
  // sublanguage 1.
  EXPECT_EQ(GetUserDefaultUILanguage(), static_cast<LANGID>(0x0407));
  // Explicit identifiers answer for themselves, not for the German environment.
  EXPECT_EQ(Info(0x0419, LOCALE_SISO639LANGNAME), "ru");
  EXPECT_EQ(Info(0x0409, LOCALE_SISO3166CTRYNAME), "US");
  EXPECT_EQ(Info(0x0407, LOCALE_ILANGUAGE), "0407");
  EXPECT_EQ(Info(0x0409, LOCALE_IDEFAULTANSICODEPAGE), "65001");
  char text[8];
  EXPECT_EQ(GetLocaleInfoA(0x0477, LOCALE_SISO639LANGNAME, text, sizeof(text)), 0);
}

TEST(Locale, DateFormatPictures) {
  UseLocale("de_DE.UTF-8");
  SYSTEMTIME date{};
  // wDayOfWeek stays 0, which would mean Sunday, yet Tuesday is expected below: the weekday is
  // worked out from the date.
  date.wYear = 2024, date.wMonth = 3, date.wDay = 5;
  // The number of repeated letters picks the form: d gives 5, dd 05, ddd Tue and dddd Tuesday.
  // Quoted text is copied, and a doubled quote yields one quote.
  const struct {
    const char *format;
    const char *expected;
  } cases[] = {
      {"ddMMyy", "050324"},
      {"d.M.yyyy", "5.3.2024"},
      {"dddd, MMMM dd", "Tuesday, March 05"},
      {"ddd MMM y", "Tue Mar 24"},
      {"'day' d 'of' MMMM", "day 5 of March"},
      {"''yy''", "'24'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    char text[64];
    const int size = GetDateFormatA(LOCALE_USER_DEFAULT, 0, &date, c.format, nullptr, 0);
    EXPECT_EQ(size, static_cast<int>(std::string(c.expected).size() + 1));
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &date, c.format, text, sizeof(text)), size);
    EXPECT_STREQ(text, c.expected);
  }
  char small[4];
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &date, "ddMMyy", small, sizeof(small)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  SYSTEMTIME bad = date;
  bad.wMonth = 13;
  // The buffer is too short here as well, so this error code shows that the date is checked before
  // the size.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &bad, "ddMMyy", small, sizeof(small)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Today, in the locale's short form.
  char today[32];
  EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, today, sizeof(today)), 0);
  // Ten characters fit two-digit day and month with a four-digit year, such as 05.03.2024,
  // whatever today is.
  EXPECT_EQ(std::string(today).size(), 10u);
}
