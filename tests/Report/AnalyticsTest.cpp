// The analytics client against a collector the test runs on 127.0.0.1: the exact requests, the machine's values in
// a registry of the test's own, and that nothing is sent (or waited for) where nothing may be.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform_clock.h>
#include <windows.h>
#include <winnls.h>

#include "Engine/Report/GoogleAnalytics4.h"
#include "Engine/Report/UsageReports.h"
#include "Engine/Utils/RegistryHelpers.h"

#include "../Support/LoopbackHttpServer.h"
#include "../Support/TempDir.h"

namespace {

// The tests hand the client its inputs through registry values under one key and through
// PlayerAnalyticsFacts, let it send, and compare the request text that the loopback server
// recorded. SetUp switches the registry directory and the multimedia clock, and TearDown switches
// both back after releasing the settings program's client, which lives outside the fixture. Time
// comes from g_Now and random numbers from Counting(), so a whole request can be compared as text.
// Requests are picked by event name with Event(), and the order in which they were made is read
// from their _s number.
const char *const kKey = "Software\\Veltmark";
// A global, because TestClock takes no argument through which a test could give it a time. SetUp
// puts it back to 5000, so a test that moved it does not affect the next one.
DWORD g_Now = 5000;
DWORD TestClock() { return g_Now; }

// 123456789 for the session id, then 1000, 1001, ... for the "_p" numbers.
GoogleAnalytics4::RandomSource Counting() {
  // The counter sits behind a shared pointer, so copies of the lambda continue one sequence
  // instead of each starting again at the session id.
  auto next = std::make_shared<std::uint32_t>(0);
  return [next] {
    const std::uint32_t n = (*next)++;
    // The order of the draws matters: the client has to take the session id before any "_p"
    // number, otherwise both would differ from the expected requests.
    return n == 0 ? 123456789u : 999u + n;
  };
}

// Requests run side by side, so they may arrive in any order: the one of an event, found by its name.
std::string Event(const std::vector<std::string> &requests, const std::string &name) {
  // The "&" on both sides makes the name match as a whole, so "end" does not match a longer name
  // that begins with it. It also means the parameter needs a neighbour before and after it. If two
  // requests carry the same event, the first recorded one is returned.
  for (const std::string &request : requests)
    if (request.find("&en=" + name + "&") != std::string::npos) return request;
  // No match gives an empty string, in which every search for a parameter comes out as not found.
  return "";
}

// gtest builds a new fixture, and with it a new m_Dir, for each test, so registry values written
// by one test are not seen by the next.
class Analytics : public ::testing::Test {
protected:
  void SetUp() override {
    // This has to come before the first registry call, as the helpers below write under
    // HKEY_LOCAL_MACHINE.
    setenv("FERNMOOR_REGISTRY_DIR", m_Dir.Path().c_str(), 1);
    fernmoor::platform::SetMultimediaClock(&TestClock);
    g_Now = 5000;
  }
  void TearDown() override {
    // Released first, while the test's clock and registry are still in place, because a client
    // that goes away still sends its "end" with the elapsed time. Tests that started no settings
    // client, or released it themselves, pass through here as well.
    ReleaseSettingsAnalytics();
    fernmoor::platform::SetMultimediaClock(nullptr);
    unsetenv("FERNMOOR_REGISTRY_DIR");
  }
  static void Set(const char *name, const std::string &text) {
    // A failed ASSERT_TRUE leaves only Set, not the calling test, which goes on and is reported as
    // failed.
    ASSERT_TRUE(SUCCEEDED(WriteRegistryString(HKEY_LOCAL_MACHINE, kKey, name, text, true)));
  }
  static void Remove(const char *name) {
    HKEY key = nullptr;
    // A key that does not exist holds no value to remove, so this counts as done.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
  }
  static bool Has(const char *name, std::string *text = nullptr) {
    std::string value;
    const bool found = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, name, value, true));
    // Written even when the value is missing, so the caller's old text never survives the call.
    if (text) *text = value;
    return found;
  }
  // Call this before StartPlayerAnalytics or ReportSettingsSession: the tests pass them no
  // address, so they can learn the collector only from these values.
  void SetCollector(const LoopbackHttpServer &server) {
    Set("AnalyticsCollector", server.Address());
    Set("AnalyticsMeasurementId", "G-TEST000001");
    Set("AnalyticsOrigin", "https://www.fernmoor.example");
  }
  static PlayerAnalyticsFacts Facts() {
    PlayerAnalyticsFacts facts;
    facts.productName = "Fernmoor";
    facts.version = "1.0";
    // Together with version "1.0" this is expected as 1.0.1, both in up.app_version and in the
    // User-Agent header.
    facts.buildHash = "fernmoor_1";
    facts.language = "en";
    facts.backBufferWidth = 1920;
    facts.backBufferHeight = 1080;
    // The second monitor spans x from 1920 to 3200, so its size is 3200 - 1920 = 1280 by 1024,
    // which is what up.screen_size2 must say.
    facts.monitors = {RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
    facts.sessionSeconds = 2.5;
    facts.random = Counting();
    return facts;
  }
  // The machine's own answers, as the client asks for them.
  static std::string Properties(const std::string &wallpaper) {
    // These three depend on the machine the test runs on. A question that gets no answer leaves
    // its string empty, and the parameter is then left out below.
    std::string country, osLanguage, osVersion;
    char text[64] = {};
    if (GetGeoInfoA(GetUserGeoID(GEOCLASS_NATION), GEO_ISO2, text, sizeof text, 0) > 0) country = text;
    const LANGID ui = GetUserDefaultUILanguage();
    // A UI language of 0x1400 is not looked up at all, so up.os_language is missing then.
    if (ui != 0x1400 && GetLocaleInfoA(MAKELCID(ui, SORT_DEFAULT), LOCALE_SISO639LANGNAME, text, sizeof text) > 0)
      osLanguage = text;
    OSVERSIONINFOA version{};
    // GetVersionExA requires the structure's size to be filled in before the call and fails
    // without it.
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version))
      osVersion = std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
                  std::to_string(version.dwBuildNumber);
    // The names stand in alphabetical order. The timing test compares this text byte for byte, so
    // a new property has to go into its sorted place.
    std::string out = "&up.app_name=Fernmoor&up.app_version=1.0.1";
    if (!country.empty()) out += "&up.country=" + country;
    if (!wallpaper.empty()) out += "&up.is_wallpaper=" + wallpaper;
    out += "&up.language=en";
    if (!osLanguage.empty()) out += "&up.os_language=" + osLanguage;
    if (!osVersion.empty()) out += "&up.os_version=" + osVersion;
    // The screen count is the only value here made of digits alone, and it goes out under "upn."
    // where the texts use "up.".
    return out + "&up.screen_size=1920x1080&up.screen_size2=1280x1024&upn.screen_count=2";
  }

  TempDir m_Dir;
};

TEST_F(Analytics, TheFirstTimingRequestOfANewMachineArrivesByteForByte) {
  LoopbackHttpServer server;
  SetCollector(server);
  std::string title;
  std::shared_ptr<GoogleAnalytics4> client = StartPlayerAnalytics(Facts(), title);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(title, "Fernmoor/Screensaver");
  std::string id;
  ASSERT_TRUE(Has("ClientGuid", &id));
  // A GUID without braces: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(id.size(), 36u);
  const std::vector<std::string> arrived = server.WaitFor(3);
  ASSERT_EQ(arrived.size(), 3u);
  // Put back into the order in which the client makes them, whatever order they arrived in.
  const std::vector<std::string> requests = {Event(arrived, "timing"), Event(arrived, "page_view"),
                                             Event(arrived, "ScreenView")};
  // The 2.5 seconds of Facts() become epn.value=2500, the clock that has not moved gives _et=0,
  // and the first draw after the session id gives _p=1000. No ClientGuid was stored beforehand,
  // hence _fv=1 and a session count of 1.
  const std::string expected = "POST /g/collect?v=2&tid=G-TEST000001&cid=" + id +
                               "&seg=1&sr=1920x1080&ul=en&_et=0&_fv=1&_p=1000&_s=1&_ss=1&en=timing&epn.value=2500"
                               "&sct=1&sid=123456789" +
                               Properties("False") + " HTTP/1.1\r\n";
  // The + 2 keeps the line end in the comparison. If there were none, npos + 2 would wrap round to
  // 1 and the comparison would fail on a single character.
  EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n") + 2), expected);
  // Each header is searched with the line breaks around it, so it must fill its whole line, but
  // the order of the headers is left open.
  for (const char *line : {"\r\nUser-Agent: Fernmoor/1.0.1\r\n", "\r\nContent-Length: 0\r\n",
                           "\r\nContent-Type: text/plain; charset=utf-8\r\n", "\r\nOrigin: https://www.fernmoor.example\r\n",
                           "\r\nsec-fetch-site: cross-site\r\n", "\r\nsec-fetch-mode: no-cors\r\n",
                           "\r\nsec-fetch-dest: empty\r\n", "\r\nConnection: close\r\n", "\r\nReferer: Application\r\n"})
    EXPECT_NE(requests[0].find(line), std::string::npos) << line << " in\n" << requests[0];
  EXPECT_EQ(requests[0].find("Cookie"), std::string::npos);
  // The size is tested first because compare throws when its start lies past the end. The blank
  // line must be the last thing sent, as the content length is 0.
  EXPECT_TRUE(requests[0].size() >= 4 && requests[0].compare(requests[0].size() - 4, 4, "\r\n\r\n") == 0);

  // The page view carries only the page; the screen view after it the page parameters, the session and "_et".
  const std::string pageView = LoopbackHttpServer::Target(requests[1]);
  const std::string screenView = LoopbackHttpServer::Target(requests[2]);
  // Neighbours are part of the check: "_s=2" directly followed by "dl=" leaves no room for an
  // "_ss" between them.
  EXPECT_NE(pageView.find("&_p=1001&_s=2&dl=Fernmoor%2FScreensaver&dt=Fernmoor%2FScreensaver&en=page_view&sct=1&up."),
            std::string::npos)
      << pageView;
  for (const char *absent : {"sid=", "_et=", "ep.", "epn.", "_fv=", "_ss="})
    EXPECT_EQ(pageView.find(absent), std::string::npos) << absent;
  EXPECT_NE(screenView.find("&_et=0&_p=1002&_s=3&dl=Fernmoor%2FScreensaver&dt=Fernmoor%2FScreensaver&en=ScreenView"
                            "&ep.page_location=Fernmoor%2FScreensaver&ep.page_title=Fernmoor%2FScreensaver&sct=1"
                            "&sid=123456789&up."),
            std::string::npos)
      << screenView;

  // The end goes when the client goes.
  g_Now += 70000;
  // This is the only owner the test holds, so the reset destroys the client. The clock went from
  // 5000 to 75000, which gives _et=70000, and the fourth "_p" draw is 1003.
  client.reset();
  // Read without WaitFor, so the "end" must have arrived by the time the destructor returns.
  const std::vector<std::string> all = server.Requests();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_NE(LoopbackHttpServer::Target(Event(all, "end")).find("&_et=70000&_p=1003&_s=4&dl=Fernmoor%2FScreensaver"),
            std::string::npos);
}

TEST_F(Analytics, AStoredSessionCountOf41Gives42InEveryRequestAndIsStored) {
  LoopbackHttpServer server;
  SetCollector(server);
  // A stored id means the machine is already known, so "_fv" must be missing from all three
  // requests below.
  Set("ClientGuid", "01234567-89AB-CDEF-0123-456789ABCDEF");
  Set("SessionCount", "41");
  PlayerAnalyticsFacts facts = Facts();
  facts.wallpaper = true;
  std::string title;
  std::shared_ptr<GoogleAnalytics4> client = StartPlayerAnalytics(facts, title);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(title, "Fernmoor/Wallpaper");
  std::string count;
  ASSERT_TRUE(Has("SessionCount", &count));
  // The raised count is already stored once the client has started: 41 + 1 = 42.
  EXPECT_EQ(count, "42");
  const std::vector<std::string> requests = server.WaitFor(3);
  ASSERT_EQ(requests.size(), 3u);
  for (const std::string &request : requests) {
    const std::string target = LoopbackHttpServer::Target(request);
    EXPECT_NE(target.find("&cid=01234567-89AB-CDEF-0123-456789ABCDEF&"), std::string::npos);
    EXPECT_NE(target.find("&sct=42&"), std::string::npos) << target;
    EXPECT_NE(target.find("&up.is_wallpaper=True&"), std::string::npos);
    EXPECT_EQ(target.find("_fv="), std::string::npos);
  }
  // The session start mark belongs to the first request only; the page view that follows has none.
  EXPECT_NE(LoopbackHttpServer::Target(Event(requests, "timing")).find("&_ss=1&"), std::string::npos);
  EXPECT_EQ(LoopbackHttpServer::Target(Event(requests, "page_view")).find("_ss="), std::string::npos);
}

TEST_F(Analytics, SessionCountsThatAreNotAllDigitsStartAgainAtOne) {
  // The list's type is spelled out because it cannot be deduced from string literals mixed with
  // nullptr. nullptr stands for a missing value, which has to be removed, since the round before
  // it stored "1".
  for (const char *stored : std::initializer_list<const char *>{"4a1", "", "-3", nullptr}) {
    if (stored) Set("SessionCount", stored);
    else Remove("SessionCount");
    // "4a1" must not be read as 4, nor "-3" as a number: one character that is no digit discards
    // the whole text.
    EXPECT_EQ(NextAnalyticsSessionCount(), 1) << (stored ? stored : "missing");
    std::string count;
    EXPECT_TRUE(Has("SessionCount", &count));
    EXPECT_EQ(count, "1");
  }
}

TEST_F(Analytics, WithoutACollectorNothingIsMadeStoredOrSent) {
  LoopbackHttpServer server;
  Set("AnalyticsMeasurementId", "G-TEST000001");  // an id alone says nowhere to send
  std::string title;
  EXPECT_EQ(StartPlayerAnalytics(Facts(), title), nullptr);
  ReportSettingsSession("en", {RECT{0, 0, 800, 600}});
  // ReportSettingsSession returns nothing, so whether it made a client shows only here.
  EXPECT_EQ(SettingsAnalytics(), nullptr);
  EXPECT_FALSE(Has("ClientGuid"));
  EXPECT_FALSE(Has("SessionCount"));
  {
    // A client made without an endpoint opens nothing at all.
    GoogleAnalytics4 client("01234567-89AB-CDEF-0123-456789ABCDEF", 1, true, AnalyticsEndpoint{});
    client.SendTiming(10);
    client.SendPageView("Fernmoor/Screensaver");
    EXPECT_FALSE(client.Sender().HasHost());
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Analytics, DisableAnalyticsSwitchesOffAsAnyTextButNotAsANumber) {
  EXPECT_FALSE(IsAnalyticsDisabled());
  // Even "0" and the empty text switch analytics off: what counts is that a text value exists, not
  // what it says.
  for (const char *text : {"0", "", "1"}) {
    Set("DisableAnalytics", text);
    EXPECT_TRUE(IsAnalyticsDisabled()) << text;
  }
  Remove("DisableAnalytics");
  HKEY key = nullptr;
  // The class parameter is a pointer to writable characters, which a string literal cannot be
  // passed to.
  char emptyClass[] = "";
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, emptyClass, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExA(key, "DisableAnalytics", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof one);
  RegCloseKey(key);
  EXPECT_FALSE(IsAnalyticsDisabled());

  // Switched off, the settings program touches nothing.
  LoopbackHttpServer server;
  // With a working collector set, the switch is the only reason left for nothing to happen.
  SetCollector(server);
  Set("DisableAnalytics", "");
  Set("SessionCount", "7");
  ReportSettingsSession("en", {RECT{0, 0, 800, 600}});
  EXPECT_EQ(SettingsAnalytics(), nullptr);
  EXPECT_FALSE(Has("ClientGuid"));
  std::string count;
  Has("SessionCount", &count);
  // The count would be "8" if the session had been counted before the switch was looked at.
  EXPECT_EQ(count, "7");
}

TEST_F(Analytics, ACollectorThatNeverAnswersHoldsNoEventAndTheEndIsBounded) {
  LoopbackHttpServer server(/*hold=*/true);
  AnalyticsEndpoint endpoint{server.Address(), "G-TEST000001", ""};
  auto client = std::make_unique<GoogleAnalytics4>("01234567-89AB-CDEF-0123-456789ABCDEF", 3, false, endpoint,
                                                   Counting());
  // The server answers nothing while it holds: an event that waited for it would never return here.
  for (int frame = 0; frame < 5; ++frame) client->SendEvent("supportSession");
  // The last event's request is still under way, which shows that SendEvent returned without an
  // answer.
  EXPECT_EQ(client->Sender().LastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_EQ(server.WaitFor(1).size(), 1u);
  // Going away sends "end", then stops whatever is still unanswered and frees it.
  client.reset();
  // Released only after the client is gone: the reset above has to return while the server is
  // still holding its answers.
  server.Release();
}

TEST_F(Analytics, TheSettingsProgramReportsItsSessionTheLinkAndItsEnd) {
  LoopbackHttpServer server;
  SetCollector(server);
  // The second monitor lies to the left of the first, from -1280 to 0, and must still be reported
  // as 1280x1024.
  ReportSettingsSession("de", {RECT{0, 0, 1920, 1080}, RECT{-1280, 0, 0, 1024}});
  ASSERT_NE(SettingsAnalytics(), nullptr);
  ReportVisitWebsiteClicked();
  // This sends the "end", so it has to come before the requests are read.
  ReleaseSettingsAnalytics();
  const std::vector<std::string> arrived = server.Requests();
  ASSERT_EQ(arrived.size(), 4u);
  std::vector<std::string> requests;
  for (const char *name : {"page_view", "ScreenView", "VisitWebsiteClicked", "end"}) {
    requests.push_back(Event(arrived, name));
    const std::string target = LoopbackHttpServer::Target(requests.back());
    // After push_back the size is the event's place in the list, so page_view must carry _s=1 and
    // "end" _s=4.
    EXPECT_NE(target.find("&_s=" + std::to_string(requests.size()) + "&"), std::string::npos) << target;
    EXPECT_NE(target.find("&sct=1&"), std::string::npos);
    EXPECT_NE(target.find("&ul=de&"), std::string::npos);
    EXPECT_NE(target.find("&dl=Fernmoor%2FSettings&"), std::string::npos);
    EXPECT_NE(target.find("&up.app_name=Fernmoor&up.app_version=1.0.1&"), std::string::npos);
    EXPECT_NE(target.find("&up.language=de&"), std::string::npos);
    EXPECT_NE(target.find("&up.screen_size=1920x1080&up.screen_size2=1280x1024&upn.screen_count=2"),
              std::string::npos);
    EXPECT_EQ(target.find("is_wallpaper"), std::string::npos);
  }
  // Nothing sends a timing event here, so the new machine's "_fv" falls to the page view, the
  // first request of this session.
  EXPECT_NE(LoopbackHttpServer::Target(requests[0]).find("&_fv=1&"), std::string::npos);
  EXPECT_NE(requests[0].find("\r\nUser-Agent: Fernmoor/1.0.1\r\n"), std::string::npos);
}

TEST_F(Analytics, AnEmptyStoredClientIdSendsNothingAndCountsNothing) {
  LoopbackHttpServer server;
  SetCollector(server);
  // An empty id is not the same as a missing one: a missing id is created and stored, while an
  // empty one keeps the client from being made.
  Set("ClientGuid", "");
  Set("SessionCount", "5");
  ReportSettingsSession("en", {RECT{0, 0, 800, 600}});
  EXPECT_EQ(SettingsAnalytics(), nullptr);
  std::string count;
  Has("SessionCount", &count);
  EXPECT_EQ(count, "5");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Analytics, CollectorAddressesThatWouldSendInTheClearOrElsewhereAreRefused) {
  // Plain http is accepted only for the loopback address; a user name, a path or a port above
  // 65535 such as 99999 makes the whole address invalid.
  struct Case {
    const char *address;
    bool accepted;
  } cases[] = {
      {"https://collector.example", true}, {"collector.example", true},          {"https://collector.example:8443", true},
      {"http://127.0.0.1:8080", true},     {"http://collector.example", false},  {"ftp://collector.example", false},
      {"https://user@evil.example", false}, {"https://host/path", false},        {"https://host:99999", false},
      {"", false},
  };
  for (const Case &c : cases) EXPECT_EQ(AnalyticsSender(c.address, "a").HasHost(), c.accepted) << c.address;
  AnalyticsSender plain("collector.example", "a");
  EXPECT_TRUE(plain.IsSecure());
  // A bare host name is taken as https with its standard port.
  EXPECT_EQ(plain.Port(), 443);
}

TEST(AnalyticsText, UrlEncodingKeepsTheUnreservedBytesAndEncodesEveryOther) {
  EXPECT_EQ(GoogleAnalytics4::UrlEncode("Az09-._~"), "Az09-._~");
  EXPECT_EQ(GoogleAnalytics4::UrlEncode("Fernmoor/Wallpaper"), "Fernmoor%2FWallpaper");
  EXPECT_EQ(GoogleAnalytics4::UrlEncode("a b&c=d"), "a%20b%26c%3Dd");
  // Encoding works byte by byte: the two UTF-8 bytes of one letter become two escapes, and the
  // control byte 7F is escaped too.
  EXPECT_EQ(GoogleAnalytics4::UrlEncode("\xC3\xBC\x7F"), "%C3%BC%7F");
  // Digits alone make a number, leading zeros included; a sign, a space or an empty text does not.
  for (const char *number : {"0", "12", "0042"}) EXPECT_TRUE(GoogleAnalytics4::IsNumber(number)) << number;
  for (const char *text : {"", "1920x1080", "True", "-1", "1 "}) EXPECT_FALSE(GoogleAnalytics4::IsNumber(text)) << text;
}

}  // namespace
