// Translating a real window and its controls through the window functions.
#include <gtest/gtest.h>

#include <string>

#include "../Support/PlainWindows.h"
#include "../Support/XvfbDisplay.h"
#include "Engine/Utils/Languages.h"
#include "fernmoor_user.h"

namespace {

std::string TextOf(HWND window) {
  char buffer[256] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

// Real windows on an X server of the test's own.
class TranslateWindow : public ::testing::Test {
protected:
  void SetUp() override {
    FERNMOOR_REQUIRE_XVFB(m_Display);
    setenv("DISPLAY", m_Display.Name().c_str(), 1);
  }
  void TearDown() override { fernmoor::platform::ResetWindows(); }
  static HWND Make(const char *title, DWORD style, HWND parent) { return MakePlainWindow(title, style, parent); }

  XvfbDisplay m_Display{XvfbScreen{320, 240, 24}};
};

}  // namespace

TEST_F(TranslateWindow, TheDialogAndItsControlsComeInTheChosenLanguage) {
  CLanguages languages("", 11);
  ASSERT_TRUE(languages.SelectLanguage("ru"));
  HWND dialog = Make("Playlist", WS_POPUP, nullptr);
  HWND ok = Make("OK", WS_CHILD, dialog);
  HWND cancel = Make("Cancel", WS_CHILD, dialog);
  HWND inner = Make("Remove", WS_CHILD, cancel);
  languages.TranslateWindow(dialog);
  // Code page 1251 bytes, as the narrow window functions take them.
  EXPECT_EQ(TextOf(dialog), "\xd1\xef\xe8\xf1\xee\xea \xe2\xee\xf1\xef\xf0\xee\xe8\xe7\xe2\xe5\xe4\xe5\xed\xe8\xff");
  EXPECT_EQ(TextOf(ok), "\xce\xca");
  EXPECT_EQ(TextOf(cancel), "\xce\xf2\xec\xe5\xed\xe0");
  EXPECT_EQ(TextOf(inner), "Remove") << "grandchildren are not visited";
}
