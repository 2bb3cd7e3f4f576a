/*
 * Answers Windows questions about language, country and date format from the POSIX locale
 * variables and fixed English tables. LocaleFor reads the environment into a UserLocale, and
 * Resolve decides whether an LCID means that locale, the invariant one or a language in its home
 * country. The public calls then look up the tables and hand their results to Answer or
 * AnswerNumber, which apply the buffer size rules, while failures go through Fail. Nothing is
 * cached, so a changed variable shows up in the next call.
 */
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winnls.h"
#include "internal.h"

using namespace fernmoor_platform;

namespace {

// A row joins the POSIX code to the primary part of a Windows LANGID. Codes and primary numbers
// are unique in the table, so a lookup works in both directions.
struct Language {
  const char *code;
  WORD primary;
  const char *territory;  // where the language is at home, for a locale given only by its language
  const char *english;
};

const Language kLanguages[] = {
    {"ar", 0x01, "SA", "Arabic"},    {"bg", 0x02, "BG", "Bulgarian"},  {"zh", 0x04, "CN", "Chinese"},
    {"cs", 0x05, "CZ", "Czech"},     {"da", 0x06, "DK", "Danish"},     {"de", 0x07, "DE", "German"},
    {"el", 0x08, "GR", "Greek"},     {"en", 0x09, "US", "English"},    {"es", 0x0a, "ES", "Spanish"},
    {"fi", 0x0b, "FI", "Finnish"},   {"fr", 0x0c, "FR", "French"},     {"he", 0x0d, "IL", "Hebrew"},
    {"hu", 0x0e, "HU", "Hungarian"}, {"it", 0x10, "IT", "Italian"},    {"ja", 0x11, "JP", "Japanese"},
    {"ko", 0x12, "KR", "Korean"},    {"nl", 0x13, "NL", "Dutch"},      {"nb", 0x14, "NO", "Norwegian"},
    {"pl", 0x15, "PL", "Polish"},    {"pt", 0x16, "BR", "Portuguese"}, {"ro", 0x18, "RO", "Romanian"},
    {"ru", 0x19, "RU", "Russian"},   {"hr", 0x1a, "HR", "Croatian"},   {"sk", 0x1b, "SK", "Slovak"},
    {"sv", 0x1d, "SE", "Swedish"},   {"tr", 0x1f, "TR", "Turkish"},    {"uk", 0x22, "UA", "Ukrainian"},
    {"be", 0x23, "BY", "Belarusian"}, {"et", 0x25, "EE", "Estonian"},  {"lv", 0x26, "LV", "Latvian"},
    {"lt", 0x27, "LT", "Lithuanian"},
};

// The iso2 codes must be upper case, because the lookup is exact and LocaleFor upper-cases the
// territory it reads.
struct Nation {
  const char *iso2;
  GEOID id;
  const char *english;
};

// Windows' nation identifiers of the countries we know by name.
const Nation kNations[] = {
    {"AU", 12, "Australia"},     {"AT", 14, "Austria"},         {"BE", 21, "Belgium"},
    {"BZ", 24, "Belize"},        {"BR", 32, "Brazil"},          {"CA", 39, "Canada"},
    {"CN", 45, "China"},         {"CZ", 75, "Czech Republic"},  {"DK", 61, "Denmark"},
    {"FI", 77, "Finland"},       {"FR", 84, "France"},          {"DE", 94, "Germany"},
    {"GR", 98, "Greece"},        {"IN", 113, "India"},          {"IT", 118, "Italy"},
    {"JP", 122, "Japan"},        {"KR", 134, "Korea"},          {"NL", 176, "Netherlands"},
    {"NO", 177, "Norway"},       {"PL", 191, "Poland"},         {"PT", 193, "Portugal"},
    {"RU", 203, "Russia"},       {"ES", 217, "Spain"},          {"SE", 221, "Sweden"},
    {"CH", 223, "Switzerland"},  {"TR", 235, "Turkey"},         {"UA", 241, "Ukraine"},
    {"GB", 242, "United Kingdom"}, {"US", 244, "United States"},
};

// Nations whose clock shows 12 hours, for locales whose data are not installed.
const char *const kTwelveHourNations[] = {"US", "CA", "AU", "NZ", "IN", "PH", "PK", "EG", "SA", "BZ"};

// The POSIX name is kept beside its parsed parts because IsTwelveHour opens the system's locale
// data with it. It is empty when Resolve builds the locale from the language table.
struct UserLocale {
  std::string posixName;  // as the environment gives it
  std::string language;   // "de"
  std::string territory;  // "DE", empty when not known
};

// Takes the first variable that is set and not empty, in the POSIX order of LC_ALL, the category,
// then LANG. "de_DE.UTF-8" loses its suffix at the dot and gives language "de" and territory "DE";
// a bare "de" leaves the territory empty.
UserLocale LocaleFor(const char *category) {
  const char *name = nullptr;
  for (const char *variable : {"LC_ALL", category, "LANG"}) {
    const char *value = variable ? std::getenv(variable) : nullptr;
    if (value && *value) {
      name = value;
      break;
    }
  }
  UserLocale locale;
  locale.posixName = name ? name : "C";
  std::string text = locale.posixName;
  text = text.substr(0, text.find_first_of(".@"));
  // The C locale counts as US English. The test comes after the suffix is cut, so "C.UTF-8" lands
  // here too, while posixName keeps the full text.
  if (text.empty() || text == "C" || text == "POSIX") {
    locale.language = "en";
    locale.territory = "US";
    return locale;
  }
  const size_t underscore = text.find_first_of("_-");
  locale.language = text.substr(0, underscore);
  for (char &c : locale.language) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // The language table has Norwegian under "nb" alone, so without this step the other two codes
  // would find no entry.
  if (locale.language == "no" || locale.language == "nn") locale.language = "nb";
  if (underscore != std::string::npos) locale.territory = UpperCase(text.substr(underscore + 1));
  return locale;
}

const Language *LanguageByCode(const std::string &code) {
  for (const Language &l : kLanguages)
    if (code == l.code) return &l;
  return nullptr;
}

// Compares the primary language and ignores the sublanguage, so 0x0407 and 0x0807 both find
// German.
const Language *LanguageById(LANGID id) {
  for (const Language &l : kLanguages)
    if (PRIMARYLANGID(id) == l.primary) return &l;
  return nullptr;
}

const Nation *NationByCode(const std::string &iso2) {
  for (const Nation &n : kNations)
    if (iso2 == n.iso2) return &n;
  return nullptr;
}

const Nation *NationById(GEOID id) {
  for (const Nation &n : kNations)
    if (id == n.id) return &n;
  return nullptr;
}

// The territory matters for three pairs: en-GB, pt-PT and zh-CN take the second sublanguage,
// everything else the first. German becomes 0x0407 whether the territory is DE or AT, so the
// territory cannot be recovered from the result.
LANGID LangIdOf(const UserLocale &locale) {
  const Language *language = LanguageByCode(locale.language);
  // Resolve maps this identifier back to the user's locale, so a language outside the table still
  // survives a round trip through an LCID.
  if (!language) return LOCALE_CUSTOM_UI_DEFAULT;
  const WORD sub = (locale.language == "en" && locale.territory == "GB") ||
                           (locale.language == "pt" && locale.territory == "PT") ||
                           (locale.language == "zh" && locale.territory == "CN")
                       ? SUBLANG_SYS_DEFAULT
                       : SUBLANG_DEFAULT;
  return MAKELANGID(language->primary, sub);
}

// The locale an LCID names: the user's for the default identifiers, else the language at home.
bool Resolve(LCID lcid, const char *category, UserLocale *out) {
  const LANGID id = LANGIDFROMLCID(lcid);
  if (lcid == 0 || id == LANG_USER_DEFAULT || id == LANG_SYSTEM_DEFAULT || id == LOCALE_CUSTOM_DEFAULT ||
      id == LOCALE_CUSTOM_UI_DEFAULT) {
    *out = LocaleFor(category);
    return true;
  }
  if (id == LOCALE_INVARIANT) {
    *out = UserLocale{"C", "en", "US"};
    return true;
  }
  // The user's own locale is tried before the table because an identifier may not carry the
  // territory. For a de_AT user, 0x0407 resolves to Austria here; the table alone would answer
  // Germany.
  const UserLocale user = LocaleFor(category);
  if (LangIdOf(user) == id) {
    *out = user;
    return true;
  }
  const Language *language = LanguageById(id);
  if (!language) return false;
  *out = UserLocale{"", language->code, language->territory};
  return true;
}

// Asks the installed locale data for its time format and falls back to the nation list when
// newlocale finds none.
bool IsTwelveHour(const UserLocale &locale) {
  const std::string &name = locale.posixName;
  // The C locale's own time format is a 24-hour one, yet LocaleFor treats C as US English. These
  // names therefore skip the system data and are decided by their territory.
  const bool plain = name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
  if (!plain) {
    if (locale_t posix = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0))) {
      // The format is copied into a string first, since the text nl_langinfo_l returns belongs to
      // the locale that is freed on the next line.
      const std::string format = nl_langinfo_l(T_FMT, posix);
      freelocale(posix);
      return format.find("%I") != std::string::npos || format.find("%r") != std::string::npos ||
             format.find("%l") != std::string::npos;
    }
  }
  for (const char *nation : kTwelveHourNations)
    if (locale.territory == nation) return true;
  return false;
}

// Returns 0, the failure value of the int-returning calls here, so a caller can set the error and
// leave in one statement.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies a text answer with the Windows size rules.
int Answer(const std::string &text, LPSTR data, int size) {
  // The length includes the terminator, so "DE" needs 3. A size of 0 asks for that length without
  // writing, and a buffer that is too small is left untouched.
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (!data || size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(data, text.c_str(), static_cast<size_t>(needed));
  return needed;
}

// The numeric form writes the raw DWORD into the character buffer and counts its size in bytes. It
// is copied with memcpy because the caller's buffer need not be aligned for a DWORD.
int AnswerNumber(DWORD value, LPSTR data, int size) {
  if (size == 0) return static_cast<int>(sizeof(DWORD));
  if (!data || size < static_cast<int>(sizeof(DWORD))) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(data, &value, sizeof(DWORD));
  return static_cast<int>(sizeof(DWORD));
}

// Indexed directly by wDayOfWeek, where Sunday is 0. The months below start at index 0 while
// wMonth starts at 1, hence the subtraction where they are used.
const char *const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

LANGID GetUserDefaultUILanguage() { return LangIdOf(LocaleFor("LC_MESSAGES")); }

LANGID GetUserDefaultLangID() { return LangIdOf(LocaleFor("LC_CTYPE")); }

LCID GetUserDefaultLCID() { return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT); }

// The country comes from the measurement category, so de_DE there gives 94. A locale without a
// territory, or with one missing from the nation table, gives GEOID_NOT_AVAILABLE.
GEOID GetUserGeoID(GEOCLASS geoClass) {
  if (geoClass != GEOCLASS_NATION) return GEOID_NOT_AVAILABLE;
  const Nation *nation = NationByCode(LocaleFor("LC_MEASUREMENT").territory);
  return nation ? nation->id : GEOID_NOT_AVAILABLE;
}

// The language argument is ignored and names come back in English. The nation identifier is
// returned as decimal text, so Germany answers "94" and needs a size of 3.
int GetGeoInfoA(GEOID location, GEOTYPE type, LPSTR data, int size, LANGID) {
  if (size < 0 || (size > 0 && !data)) return Fail(ERROR_INVALID_PARAMETER);
  const Nation *nation = NationById(location);
  if (!nation) return Fail(ERROR_INVALID_PARAMETER);
  switch (type) {
    case GEO_ISO2: return Answer(nation->iso2, data, size);
    case GEO_NATION: return Answer(std::to_string(nation->id), data, size);
    case GEO_FRIENDLYNAME: return Answer(nation->english, data, size);
    default: return Fail(ERROR_INVALID_FLAGS);
  }
}

int GetLocaleInfoA(LCID lcid, LCTYPE type, LPSTR data, int size) {
  if (size < 0 || (size > 0 && !data)) return Fail(ERROR_INVALID_PARAMETER);
  const bool number = (type & LOCALE_RETURN_NUMBER) != 0;
  // The modifier flags are removed so that the switches below compare the bare information type.
  const LCTYPE what = type & ~(LOCALE_RETURN_NUMBER | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  // Each kind of question follows its own category. With LANG=en_US and LC_MEASUREMENT=de_DE, the
  // default locale reports the country code "DE" but the locale name "en-US".
  const char *category = what == LOCALE_ITIME ? "LC_TIME" : (what == LOCALE_IGEOID || what == LOCALE_IMEASURE ||
                                                             what == LOCALE_SISO3166CTRYNAME)
                                                                ? "LC_MEASUREMENT"
                                                                : "LC_MESSAGES";
  UserLocale locale;
  if (!Resolve(lcid, category, &locale)) return Fail(ERROR_INVALID_PARAMETER);
  // Either pointer may be null for a locale outside the tables. The cases that use them check
  // first, while the ISO codes are answered from the parsed locale without needing a table entry.
  const Language *language = LanguageByCode(locale.language);
  const Nation *nation = NationByCode(locale.territory);

  // Serves the types that have both a numeric and a text form. The number flag picks between them,
  // so each case passes the same value twice.
  auto reply = [&](DWORD value, const std::string &text) {
    return number ? AnswerNumber(value, data, size) : Answer(text, data, size);
  };
  switch (what) {
    case LOCALE_ITIME: {
      const DWORD twentyFour = IsTwelveHour(locale) ? 0 : 1;
      return reply(twentyFour, std::to_string(twentyFour));
    }
    case LOCALE_IGEOID:
      if (!nation) return Fail(ERROR_INVALID_PARAMETER);
      return reply(static_cast<DWORD>(nation->id), std::to_string(nation->id));
    // 1 stands for US measures and 0 for metric; no territory other than US gets 1.
    case LOCALE_IMEASURE: {
      const DWORD us = locale.territory == "US" ? 1 : 0;
      return reply(us, std::to_string(us));
    }
    case LOCALE_ILANGUAGE: {
      const LANGID id = LangIdOf(locale);
      char hex[8];
      // The text form is four hexadecimal digits, such as "0407" for German, whereas the numeric
      // form carries the value itself.
      std::snprintf(hex, sizeof(hex), "%04x", static_cast<unsigned>(id));
      return reply(id, hex);
    }
    case LOCALE_IDEFAULTANSICODEPAGE:
    case LOCALE_IDEFAULTCODEPAGE: return reply(CP_UTF8, std::to_string(CP_UTF8));
    default: break;
  }
  // The types with a numeric form have returned by now, so the number flag on one of the text
  // types below is refused.
  if (number) return Fail(ERROR_INVALID_FLAGS);
  switch (what) {
    case LOCALE_SISO639LANGNAME: return Answer(locale.language, data, size);
    case LOCALE_SISO3166CTRYNAME:
      if (locale.territory.empty()) return Fail(ERROR_INVALID_PARAMETER);
      return Answer(locale.territory, data, size);
    case LOCALE_SNAME:
      // Joined with a hyphen in the Windows manner, "de-DE", or the language alone when no
      // territory is known.
      return Answer(locale.territory.empty() ? locale.language : locale.language + "-" + locale.territory, data, size);
    case LOCALE_SENGLISHLANGUAGENAME:
    case LOCALE_SLANGUAGE:
      if (!language) return Fail(ERROR_INVALID_PARAMETER);
      return Answer(language->english, data, size);
    case LOCALE_SENGLISHCOUNTRYNAME:
      if (!nation) return Fail(ERROR_INVALID_PARAMETER);
      return Answer(nation->english, data, size);
    default: return Fail(ERROR_INVALID_FLAGS);
  }
}

int GetDateFormatA(LCID lcid, DWORD flags, const SYSTEMTIME *date, LPCSTR format, LPSTR data, int size) {
  if (size < 0 || (size > 0 && !data)) return Fail(ERROR_INVALID_PARAMETER);
  // A caller's own picture and the predefined short or long form exclude each other.
  if (format && (flags & (DATE_SHORTDATE | DATE_LONGDATE))) return Fail(ERROR_INVALID_FLAGS);
  UserLocale locale;
  if (!Resolve(lcid, "LC_TIME", &locale)) return Fail(ERROR_INVALID_PARAMETER);
  SYSTEMTIME day;
  if (date) {
    FILETIME check;
    // The date goes through a FILETIME and back, so one that cannot be converted ends the call and
    // the weekday the caller passed is not used.
    if (!SystemTimeToFileTime(date, &check)) return Fail(ERROR_INVALID_PARAMETER);
    FileTimeToSystemTime(&check, &day);  // fills in the day of the week
  } else {
    GetLocalTime(&day);
  }
  std::string picture;
  if (format) {
    picture = format;
  } else if (flags & DATE_LONGDATE) {
    picture = "dddd, MMMM d, yyyy";
  } else {
    // For day 5 of month 3 this begins "3/5/" in the US and "05.03." elsewhere.
    picture = locale.territory == "US" ? "M/d/yyyy" : "dd.MM.yyyy";
  }

  std::string out;
  // The loop header does not advance i; each branch must move past what it has consumed.
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'' && i + 1 < picture.size() && picture[i + 1] == '\'') {
      out += '\'';  // '' stands for one quote, inside quoted text or not
      i += 2;
      continue;
    }
    // Copies quoted text literally up to the closing quote, or to the end of the picture if there
    // is none. A doubled quote inside stays as one, so 'o''c' prints o'c.
    if (c == '\'') {
      ++i;
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    if (c != 'd' && c != 'M' && c != 'y' && c != 'g') {
      out += c;
      ++i;
      continue;
    }
    // The length of a run of the same letter selects the form, and the whole run is consumed at
    // once.
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    i += run;
    char buffer[16];
    // For day 5, d gives "5" and dd "05"; three letters give the short weekday name and four or
    // more the full one.
    if (c == 'd') {
      if (run == 1) out += std::to_string(day.wDay);
      else if (run == 2) std::snprintf(buffer, sizeof(buffer), "%02u", day.wDay), out += buffer;
      else if (run == 3) out += std::string(kDays[day.wDayOfWeek]).substr(0, 3);
      else out += kDays[day.wDayOfWeek];
    } else if (c == 'M') {
      if (run == 1) out += std::to_string(day.wMonth);
      else if (run == 2) std::snprintf(buffer, sizeof(buffer), "%02u", day.wMonth), out += buffer;
      else if (run == 3) out += std::string(kMonths[day.wMonth - 1]).substr(0, 3);
      else out += kMonths[day.wMonth - 1];
    } else if (c == 'y') {
      // For 2005, y gives "5", yy "05" and three or more letters "2005".
      if (run == 1) out += std::to_string(day.wYear % 100);
      else if (run == 2) std::snprintf(buffer, sizeof(buffer), "%02u", day.wYear % 100), out += buffer;
      else std::snprintf(buffer, sizeof(buffer), "%u", day.wYear), out += buffer;
    } else {
      out += "A.D.";
    }
  }
  return Answer(out, data, size);
}
