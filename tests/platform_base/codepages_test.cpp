/*
 * Checks the conversions between code page bytes and wide text for UTF-8, the ANSI and OEM pages,
 * 1251 and 1252. Two helpers do a whole conversion by asking for the size first and then filling a
 * buffer of that size, and the table tests run them in both directions. The other tests call the
 * API directly, to pin down its return counts, last error codes and replacement characters.
 */
#include <string>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

// The first call has no destination and only returns the size, and the second must then write
// exactly that many characters. The explicit length keeps a terminator out of the result. For
// empty text both calls return 0, so the result is empty.
std::wstring ToWide(UINT codePage, const std::string &text) {
  const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), size), size);
  return out;
}

std::string ToBytes(UINT codePage, const std::wstring &text) {
  const int size =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                                nullptr),
            size);
  return out;
}

// The two texts must be exact counterparts, since the table is checked in both directions. A
// character that its page can't hold would fail on the way back.
struct Case {
  UINT codePage;
  std::string bytes;
  std::wstring wide;
};

}  // namespace

TEST(CodePages, ConvertsBothWaysInEveryCodePage) {
  const Case cases[] = {
      {CP_UTF8, "plain ASCII", L"plain ASCII"},
      {CP_UTF8, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {CP_UTF8, "\xE2\x82\xAC \xF0\x9F\x8C\xB2", L"\u20AC \U0001F332"},
      {CP_ACP, "caf\xC3\xA9", L"caf\u00E9"},
      {CP_OEMCP, "\xC3\xBC", L"\u00FC"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {1251, "\xA8\xB8", L"\u0401\u0451"},
      {1252, "caf\xE9 \x80", L"caf\u00E9 \u20AC"},
      {1252, "\x93quoted\x94", L"\u201Cquoted\u201D"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(ToWide(c.codePage, c.bytes), c.wide);
    EXPECT_EQ(ToBytes(c.codePage, c.wide), c.bytes);
  }
}

// With a length of -1 the source is read up to its terminator, and the terminator is converted and
// counted too: "abc" gives 3 + 1 = 4.
TEST(CodePages, MinusOneLengthCountsTheTerminator) {
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  wchar_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, wide, 8), 4);
  EXPECT_EQ(std::wstring(wide), L"\u00E9t\u00E9");
  // Each accented letter takes two bytes in UTF-8, so the count is 2 + 1 + 2 and one for the
  // terminator, 6 in all.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9t\u00E9", -1, nullptr, 0, nullptr, nullptr), 6);
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(1251, 0, L"\u0416", -1, bytes, 8, nullptr, nullptr), 2);
  EXPECT_EQ(std::string(bytes), "\xC6");
  // An explicit length does not add a terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);
}

TEST(CodePages, TooSmallBufferFailsWithInsufficientBuffer) {
  wchar_t wide[3] = {L'x', L'x', L'x'};
  SetLastError(0);
  // The text needs four characters with its terminator and the buffer holds three, so the call
  // returns 0 and not a partial count.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char bytes[2];
  // The euro sign takes three bytes in UTF-8, one more than the buffer has.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u20AC", 1, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePages, BadArgumentsFailWithInvalidParameter) {
  wchar_t wide[4];
  char bytes[4];
  // The calls run while this array is initialised, so the loop below can check only their results.
  // By then the last error belongs to the final call, which is why one case is repeated afterwards
  // for its error code.
  struct {
    int result;
    const char *what;
  } calls[] = {
      {MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 4), "null source"},
      {MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4), "zero length"},
      {MultiByteToWideChar(CP_UTF8, 0, "abc", -2, wide, 4), "negative length"},
      {MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 4), "null destination with a size"},
      {MultiByteToWideChar(54321, 0, "abc", 3, wide, 4), "unknown code page"},
      {WideCharToMultiByte(CP_UTF8, 0, L"a", 1, bytes, 4, "?", nullptr), "default char with UTF-8"},
      {WideCharToMultiByte(65000 + 1000, 0, L"a", 1, bytes, 4, nullptr, nullptr), "unknown code page"},
  };
  for (const auto &call : calls) {
    SCOPED_TRACE(call.what);
    EXPECT_EQ(call.result, 0);
  }
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePages, MalformedUtf8IsReplacedOrRefused) {
  // In order: a byte that UTF-8 never uses, an overlong form of the slash, an encoded surrogate,
  // and a three-byte sequence cut short. The literals are split before "b" because b is a hex
  // digit and would otherwise be read as part of the escape.
  const std::string bad[] = {"a\xFF" "b", "a\xC0\xAF" "b", "a\xED\xA0\x80" "b", "a\xE2\x82" "b"};
  for (const std::string &text : bad) {
    SCOPED_TRACE(text);
    const std::wstring wide = ToWide(CP_UTF8, text);
    // The number of replacement characters per bad sequence is left open. Only the intact
    // neighbours and at least one U+FFFD between them are required.
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide.front(), L'a');
    EXPECT_EQ(wide.back(), L'b');
    EXPECT_NE(wide.find(L'\uFFFD'), std::wstring::npos);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                  nullptr, 0),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
}

TEST(CodePages, UnmappableCharactersUseTheDefaultCharacter) {
  char bytes[8] = {};
  BOOL usedDefault = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"a\u0416b", 3, bytes, 8, nullptr, &usedDefault), 3);
  EXPECT_EQ(std::string(bytes, 3), "a?b");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(1251, 0, L"\u00E9\u0416", 2, bytes, 8, "*", &usedDefault), 2);
  EXPECT_EQ(std::string(bytes, 2), "*\xC6");
  EXPECT_TRUE(usedDefault);
  // The flag is still TRUE from the call before, so FALSE here shows that a conversion without
  // replacements clears it.
  EXPECT_EQ(WideCharToMultiByte(1251, 0, L"\u0416", 1, bytes, 8, "*", &usedDefault), 1);
  EXPECT_FALSE(usedDefault);
}

TEST(CodePages, AnsiCodePageIsUtf8) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  // The round trip the language lookup makes: ANSI to wide to UTF-8 keeps the text.
  const std::string text = "\xD0\x9B\xD0\xB5\xD1\x81";
  EXPECT_EQ(ToBytes(CP_UTF8, ToWide(CP_ACP, text)), text);
}

// The translation's chain: the file's UTF-8 text, wide, then the language's code page.
TEST(CodePages, TranslatedTextsReachTheLanguagesCodePage) {
  const struct {
    UINT codePage;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {1251, "\xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8...",
       "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8..."},
      {1251, "\xC2\xAB\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0\xC2\xBB \xE2\x84\x96 1", "\xAB\xA8\xEB\xEA\xE0\xBB \xB9 1"},
      {1252, "Param\xC3\xA8tres...", "Param\xE8tres..."},
      {1252, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x93 \xE2\x82\xAC", "Gr\xF6\xDF" "e \x96 \x80"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ToBytes(c.codePage, ToWide(CP_UTF8, c.utf8)), c.expected);
    // The way back is exact because every character in these texts has a byte of its own in the
    // target page, such as 0xB9 for the numero sign in 1251.
    EXPECT_EQ(ToBytes(CP_UTF8, ToWide(c.codePage, c.expected)), c.utf8);
  }
}

// Bytes a code page leaves unassigned pass through as the control characters of their value, both ways.
TEST(CodePages, UnassignedBytesRoundTrip) {
  EXPECT_EQ(ToWide(1252, "\x81\x8D\x8F\x90\x9D"), L"\u0081\u008D\u008F\u0090\u009D");
  EXPECT_EQ(ToBytes(1252, L"\u0081\u008D\u008F\u0090\u009D"), "\x81\x8D\x8F\x90\x9D");
  EXPECT_EQ(ToWide(1251, "\x98"), L"\u0098");
  EXPECT_EQ(ToBytes(1251, L"\u0098"), "\x98");
}
