// The frame's arithmetic: the limiter over the test clock, the letterbox of the copy to other
// monitors, the fade, the testing-mode switch and the error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "D3DApplication/ErrorMessages.h"
#include "D3DApplication/Fade.h"
#include "D3DApplication/FrameLimiter.h"
#include "D3DApplication/Letterbox.h"
#include "D3DApplication/TestingMode.h"
#include "Engine/Utils/GlobalTimer.h"

namespace {

// Checks the frame's arithmetic by feeding fixed inputs to plain functions and to the limiter,
// then comparing the results with worked values. The limiter tests share the global timer, which
// this fixture switches to test mode and winds back before each of them, so a test moves time on
// by calling Tick. The letterbox and error text checks run one body over a table of named cases.
// The cap, fade and testing-mode checks call their functions directly and keep no state between
// them.
class FrameLimiterTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetTimerMode(TIMER_MODE_TEST);
    GetGlobalTimer()->SetSpeed(0.001f);  // one millisecond a tick
    // The timer is global and keeps its time from one test to the next, so it is wound back to 0
    // here.
    GetGlobalTimer()->SetTime(0.0f);
  }
  // The speed outlasts the fixture because the timer is global. Left at 0.001, it would slow the
  // clock for whatever test runs next in the process.
  void TearDown() override { GetGlobalTimer()->SetSpeed(static_cast<float>(0.01)); }

  // Runs a pass every millisecond for `ms` milliseconds; the times (ms) at which a frame was due.
  std::vector<int> Passes(CFrameLimiter &limiter, float maxFps, int ms) {
    std::vector<int> due;
    for (int t = 1; t <= ms; ++t) {
      // The tick comes before the question, so t is the number of milliseconds since this call
      // began and not the clock's absolute time. A frame reported at the first pass is listed as
      // 1.
      GetGlobalTimer()->Tick();
      if (limiter.IsFrameDue(maxFps)) due.push_back(t);
    }
    return due;
  }
};

TEST_F(FrameLimiterTest, ThirtyFramesASecondWithThePeriodsRemainderCarried) {
  CFrameLimiter limiter;
  EXPECT_FALSE(limiter.IsFrameDue(30.0f));  // the first reading sets the base
  // The 300th frame falls due at about 10000 ms. The extra 10 ms leaves room for float rounding in
  // the summed ticks, and the 301st would not come before about 10033 ms.
  const std::vector<int> due = Passes(limiter, 30.0f, 10010);
  // The carry keeps the average at the cap: 300 frames in 10 s, not the 294 of whole 34 ms periods.
  EXPECT_EQ(due.size(), 300u);
  EXPECT_GE(due.back(), 10000);
  // The period is 33.33 ms but passes come 1 ms apart, so a frame is seen at the first pass after
  // its moment. The first ones come at 34, 67 and 100, which makes the gaps 34, 33 and 33.
  for (size_t i = 1; i < due.size(); ++i) {
    const int gap = due[i] - due[i - 1];
    EXPECT_TRUE(gap == 33 || gap == 34) << "gap " << gap << " at frame " << i;
  }
  // What is carried must stay below one period. A whole period or more would mean that a frame is
  // still owed.
  EXPECT_GE(limiter.GetRemainder(), 0.0f);
  EXPECT_LT(limiter.GetRemainder(), 1.0f / 30.0f);
}

TEST_F(FrameLimiterTest, TwentyFiveFramesASecondEveryFortyMilliseconds) {
  CFrameLimiter limiter;
  // This call just sets the limiter's base, as in the test above, so its answer is not looked at.
  limiter.IsFrameDue(25.0f);
  const std::vector<int> due = Passes(limiter, 25.0f, 2000);
  EXPECT_NEAR(static_cast<double>(due.size()), 50.0, 1.0);
  // 40 ms is a whole number of passes, but the clock adds up floats, so a frame may slip to the
  // neighbouring pass. That is why the gap and the count each get a tolerance of 1.
  for (size_t i = 1; i < due.size(); ++i) EXPECT_NEAR(due[i] - due[i - 1], 40, 1);
}

TEST_F(FrameLimiterTest, ALatePassKeepsWhatWasLeftOfThePeriod) {
  CFrameLimiter limiter;
  limiter.IsFrameDue(30.0f);
  // 50 ms pass by without a pass: one frame, 16.7 ms carried, so the next one is due 16.7 ms later.
  for (int i = 0; i < 50; ++i) GetGlobalTimer()->Tick();
  // One and a half periods have gone by, yet a single call can report just one frame. The rest has
  // to show up in the remainder.
  EXPECT_TRUE(limiter.IsFrameDue(30.0f));
  EXPECT_NEAR(limiter.GetRemainder(), 0.050f - 1.0f / 30.0f, 1e-4f);
  const std::vector<int> due = Passes(limiter, 30.0f, 40);
  // front() on an empty vector is undefined, so the test stops here if no frame came.
  ASSERT_FALSE(due.empty());
  // With 16.67 ms carried, 16 more make 32.67, short of the 33.33 needed, and 17 make 33.67. The
  // first due pass is therefore the 17th.
  EXPECT_EQ(due.front(), 17);
}

// The cap is 25 where the rate is a multiple of 25, so a frame lasts a whole number of refreshes:
// 2 at 50 Hz, 3 at 75 and 4 at 100. The other rates here get 30, including 144, which is a
// multiple of neither, and 0, which gives nothing to divide.
TEST(FrameRateCap, ByRefreshRate) {
  struct Case {
    unsigned int hz;
    float cap;
  } cases[] = {{60, 30.0f}, {75, 25.0f}, {50, 25.0f}, {100, 25.0f}, {144, 30.0f}, {120, 30.0f}, {0, 30.0f}};
  for (const Case &c : cases) EXPECT_EQ(MaxFramesPerSecondForRefreshRate(c.hz), c.cap) << c.hz << " Hz";
}

struct LetterboxCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
  // and digits, as GoogleTest requires.
  const char *name;
  UINT sw, sh, tw, th;
  RECT picture;
  // Compared index by index, so the order counts: top before bottom, left before right. An empty
  // list means that the picture fills the target.
  std::vector<RECT> bars;
};

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, PictureAndBars) {
  const LetterboxCase &c = GetParam();
  const LetterboxLayout layout = FitKeepingAspect(c.sw, c.sh, c.tw, c.th);
  EXPECT_EQ(layout.picture.left, c.picture.left);
  EXPECT_EQ(layout.picture.top, c.picture.top);
  EXPECT_EQ(layout.picture.right, c.picture.right);
  EXPECT_EQ(layout.picture.bottom, c.picture.bottom);
  // This has to stop the test on a mismatch, because the loop below indexes c.bars up to
  // layout.barCount.
  ASSERT_EQ(layout.barCount, static_cast<int>(c.bars.size()));
  // Right and bottom are exclusive, so plain differences give the size. For the first case 1280 x
  // 720 plus two bars of 1280 x 152 makes 1310720, which is 1280 x 1024. Together with the exact
  // edges this rules out a gap or an overlap.
  long covered = (layout.picture.right - layout.picture.left) * (layout.picture.bottom - layout.picture.top);
  for (int i = 0; i < layout.barCount; ++i) {
    EXPECT_EQ(layout.bars[i].left, c.bars[i].left) << "bar " << i;
    EXPECT_EQ(layout.bars[i].top, c.bars[i].top) << "bar " << i;
    EXPECT_EQ(layout.bars[i].right, c.bars[i].right) << "bar " << i;
    EXPECT_EQ(layout.bars[i].bottom, c.bars[i].bottom) << "bar " << i;
    covered += (layout.bars[i].right - layout.bars[i].left) * (layout.bars[i].bottom - layout.bars[i].top);
  }
  // Picture and bars cover the target exactly.
  EXPECT_EQ(covered, static_cast<long>(c.tw) * c.th);
}

// The side that limits the picture is filled and the other is scaled and centred. 1920 x 1080 on
// 1280 x 1024 gives a height of 1280 * 1080 / 1920 = 720, and (1024 - 720) / 2 = 152 is the top
// bar. 1280 x 1024 on 1920 x 1080 gives a width of 1350 and side bars of 285. An empty source has
// no aspect to keep, so the picture is empty and one bar covers the target.
INSTANTIATE_TEST_SUITE_P(
    Aspects, LetterboxTest,
    ::testing::Values(
        LetterboxCase{"Wide1080pOnFiveByFour", 1920, 1080, 1280, 1024, {0, 152, 1280, 872},
                      {{0, 0, 1280, 152}, {0, 872, 1280, 1024}}},
        LetterboxCase{"FiveByFourOnWide1080p", 1280, 1024, 1920, 1080, {285, 0, 1635, 1080},
                      {{0, 0, 285, 1080}, {1635, 0, 1920, 1080}}},
        LetterboxCase{"WideOnFourByThree", 1920, 1080, 1024, 768, {0, 96, 1024, 672},
                      {{0, 0, 1024, 96}, {0, 672, 1024, 768}}},
        LetterboxCase{"FourByThreeOnWide", 1024, 768, 1920, 1080, {240, 0, 1680, 1080},
                      {{0, 0, 240, 1080}, {1680, 0, 1920, 1080}}},
        LetterboxCase{"FourByThreeOnFiveByFour", 1600, 1200, 1280, 1024, {0, 32, 1280, 992},
                      {{0, 0, 1280, 32}, {0, 992, 1280, 1024}}},
        LetterboxCase{"FiveByFourOnFourByThree", 1280, 1024, 1600, 1200, {50, 0, 1550, 1200},
                      {{0, 0, 50, 1200}, {1550, 0, 1600, 1200}}},
        LetterboxCase{"SameAspectFillsWithoutBars", 1280, 720, 1920, 1080, {0, 0, 1920, 1080}, {}},
        LetterboxCase{"EmptySourceIsAllBar", 0, 0, 800, 600, {0, 0, 0, 0}, {{0, 0, 800, 600}}}),
    [](const ::testing::TestParamInfo<LetterboxCase> &info) { return std::string(info.param.name); });

TEST(Fade, AlphaAndPackedColour) {
  EXPECT_FLOAT_EQ(FadeAlpha(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(FadeAlpha(1.0f), 0.0f);
  // Visibility 0.5 without a loading image: a black quad of alpha 128.
  EXPECT_EQ(PackFadeColour(0, 0, 0, FadeAlpha(0.5f)), 0x80000000u);
  // Channels are clamped to 0..1, scaled by 255 and rounded to nearest, then packed as alpha, red,
  // green, blue. In the second case 2 becomes FF, -1 becomes 00 and 0.5 becomes 127.5, rounded to
  // 80 hex. In the fourth, alpha 0.1 gives 25.5 and so 1A, and red 0.25 gives 63.75 and so 40. NaN
  // must come out as 0, since converting it to an integer is undefined.
  struct Case {
    float r, g, b, a;
    D3DCOLOR packed;
  } cases[] = {{1, 1, 1, 1, 0xFFFFFFFFu},     {2, -1, 0.5f, 1.5f, 0xFFFF0080u}, {0, 0, 0, 0, 0u},
               {0.25f, 0.75f, 1, 0.1f, 0x1A40BFFFu}, {NAN, 0, 0, -0.1f, 0u}};
  for (const Case &c : cases)
    EXPECT_EQ(PackFadeColour(c.r, c.g, c.b, c.a), c.packed) << c.r << "," << c.g << "," << c.b << "," << c.a;
  // The loading image's alpha truncates.
  EXPECT_EQ(LoadingImageAlpha(0.5f), 127);
  // Full visibility must reach 255 exactly and a negative one must stop at 0. Here alpha rises
  // with visibility, while FadeAlpha falls with it.
  EXPECT_EQ(LoadingImageAlpha(1.0f), 255);
  EXPECT_EQ(LoadingImageAlpha(-0.5f), 0);
  // The fade counts as done one 8-bit step before full visibility, where the alpha left over is
  // 1/255.
  EXPECT_FLOAT_EQ(FADE_DONE_VISIBILITY, 254.0f / 255.0f);
}

TEST(TestingModeSwitch, ParsesItsThreeCountsAnywhereInTheCommandLine) {
  const TestingMode mode = ParseTestingMode("\"C:\\Fern\\fernmoor.exe\" /x /TESTINGMODE=3,2,5 /w");
  ASSERT_TRUE(mode.enabled);
  EXPECT_EQ(mode.shots, 3u);
  // The first number is the count of shots, the second the wait before shot 1 and the third the
  // wait before each later shot. Waits are in units of 25 frames, so 2 gives 50 and 5 gives 125.
  EXPECT_EQ(mode.FramesBeforeShot(1), 50u);
  EXPECT_EQ(mode.FramesBeforeShot(2), 125u);
  EXPECT_EQ(mode.FramesBeforeShot(3), 125u);
  EXPECT_EQ(TestingMode::ShotFileName("Fern", 1), "Fern01.jpg");
  // Numbers are padded to two digits but not cut to them, so shots past 99 keep names of their
  // own.
  EXPECT_EQ(TestingMode::ShotFileName("Fern", 123), "Fern123.jpg");
}

TEST(TestingModeSwitch, WhatIsNotTheSwitchLeavesItOff) {
  // Near misses, each wrong in one way: no counts, two counts instead of three, lower case,
  // letters for numbers, a space after a comma, no leading slash.
  for (const char *line : {"", "/TESTINGMODE", "/TESTINGMODE=1,2", "/testingmode=1,2,3", "/TESTINGMODE=a,b,c",
                           "/TESTINGMODE=1, 2,3", "TESTINGMODE=1,2,3"}) {
    const TestingMode mode = ParseTestingMode(line);
    EXPECT_FALSE(mode.enabled) << line;
    // An empty error means that there was no switch at all. A text is kept for a switch that was
    // recognised but refused, as in the next test.
    EXPECT_TRUE(mode.error.empty()) << line;
  }
}

TEST(TestingModeSwitch, ANumberBeyondThirtyTwoBitsIsRefusedWithTheReason) {
  const TestingMode mode = ParseTestingMode("/TESTINGMODE=1,99999999999,3");
  EXPECT_FALSE(mode.enabled);
  EXPECT_EQ(mode.error, "value out of range: 99999999999");
  // The largest 32-bit counts are taken, and their frame counts do not wrap.
  const TestingMode big = ParseTestingMode("/TESTINGMODE=4294967295,4294967295,1");
  ASSERT_TRUE(big.enabled);
  // The product is 107374182375, which needs more than 32 bits. The ull suffix makes the expected
  // side 64-bit as well, so that it cannot wrap along with a faulty result.
  EXPECT_EQ(big.FramesBeforeShot(1), 4294967295ull * 25u);
}

struct ErrorCase {
  const char *name;
  HRESULT code;
  std::string text;
  // Whether the text goes through the translation callback. When false, it enters the message as
  // it stands.
  bool translated;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextTest, TextAndTranslationByCode) {
  const ErrorCase &c = GetParam();
  const ErrorText entry = GetErrorText(c.code);
  EXPECT_EQ(entry.text, c.text);
  EXPECT_EQ(entry.translated, c.translated);
  // The translation marks what passes through it.
  const std::string message = ComposeErrorMessage(c.code, [](const std::string &t) { return "[" + t + "]"; });
  // The closing sentence is translated in both cases, so it carries brackets even when the error's
  // own text does not. MediaNotFound gives its plain text, a blank line and then the bracketed
  // sentence.
  EXPECT_EQ(message, (c.translated ? "[" + c.text + "]" : c.text) + "\n\n[This screensaver will now exit.]");
}

// The casts are needed because these hex literals do not fit a signed 32-bit HRESULT. Line breaks
// inside the texts are part of what is compared. The last two cases pin the fallback: a code
// without an entry of its own gets the generic text, and so does 0, although it means success.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTextTest,
    ::testing::Values(
        ErrorCase{"OutOfMemory", static_cast<HRESULT>(0x8007000E), "Not enough memory.", true},
        ErrorCase{"NoDirect3D", static_cast<HRESULT>(0x82000001),
                  "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
                  "correctly installed on your\nsystem",
                  false},
        ErrorCase{"NoCompatibleDevices", static_cast<HRESULT>(0x82000003),
                  "Could not find any compatible Direct3D devices.\nPlease refer to https://fernmoor.example/help/",
                  true},
        ErrorCase{"NoWindowableDevices", static_cast<HRESULT>(0x82000004),
                  "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
                  "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.",
                  false},
        ErrorCase{"NoHardwareDevice", static_cast<HRESULT>(0x82000005),
                  "No hardware-accelerated Direct3D devices were found.\nPlease refer to https://fernmoor.example/help",
                  true},
        ErrorCase{"HalNotCompatible", static_cast<HRESULT>(0x82000006),
                  "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.",
                  false},
        ErrorCase{"NoWindowedHal", static_cast<HRESULT>(0x82000007),
                  "Your Direct3D hardware accelerator cannot\nrender into a window.\n", false},
        ErrorCase{"NoDesktopHal", static_cast<HRESULT>(0x82000008),
                  "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
                  "settings.\n",
                  false},
        ErrorCase{"NoHalThisMode", static_cast<HRESULT>(0x82000009),
                  "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
                  "with the current desktop display\nsettings.\n",
                  false},
        ErrorCase{"NonZeroRefCount", static_cast<HRESULT>(0x8200000A),
                  "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).",
                  false},
        ErrorCase{"MediaNotFound", static_cast<HRESULT>(0x8200000B), "Could not load required media.", false},
        ErrorCase{"ResetFailed", static_cast<HRESULT>(0x8200000C), "Could not reset the Direct3D device.", false},
        ErrorCase{"WallpaperFailed", static_cast<HRESULT>(0x8200000D),
                  "Could not initialize wallpaper mode. Please write us at support@fernmoor.example", true},
        ErrorCase{"OutOfVideoMemory", static_cast<HRESULT>(0x8876017C), "Not enough video memory for selected mode.",
                  true},
        ErrorCase{"Unknown", static_cast<HRESULT>(0x80004005),
                  "Generic application error. Enable\ndebug output for detailed information.", false},
        ErrorCase{"Success", 0, "Generic application error. Enable\ndebug output for detailed information.", false}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// The callback returns its input, so the message appears without marks and the join of text, blank
// line and closing sentence can be read in full.
TEST(ErrorMessage, ResetFailureReadsAsTheUserSeesIt) {
  EXPECT_EQ(ComposeErrorMessage(static_cast<HRESULT>(0x8200000C), [](const std::string &t) { return t; }),
            "Could not reset the Direct3D device.\n\nThis screensaver will now exit.");
}

}  // namespace
