/*
 * Gathers facts about the machine and the program and sends them through a GoogleAnalytics4
 * client, for the player or for the settings program. Both ways check the endpoint, make a client,
 * set name, version and properties, and only then send, because a hit carries just what was set
 * before it. The player's client goes to the caller, while the settings client stays in a static
 * holder until it is released. Letting go of the last reference sends the closing event.
 */
#include "Engine/Report/UsageReports.h"

#include <cstdio>

#include <winnls.h>

namespace {

std::string ScreenSize(const RECT &r) {
  char text[32];
  // Differences, because a monitor left of the primary one has negative coordinates: left -1920
  // and right 0 give 1920.
  std::snprintf(text, sizeof text, "%ix%i", static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
  return text;
}

std::string OsVersion() {
  HMODULE ntdll = LoadLibraryA("ntdll.dll");
  if (ntdll == nullptr) return "";
  std::string text;
  // ntdll is asked because GetVersionEx reports an older Windows to programs whose manifest does
  // not name the newer one.
  const auto get =
      reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
  RTL_OSVERSIONINFOW info{};
  // Has to be set before the call, which uses it to tell the structure's version.
  info.dwOSVersionInfoSize = sizeof info;
  if (get != nullptr && get(&info) == STATUS_SUCCESS) {
    char version[48];
    std::snprintf(version, sizeof version, "%i.%i.%i", static_cast<int>(info.dwMajorVersion),
                  static_cast<int>(info.dwMinorVersion), static_cast<int>(info.dwBuildNumber));
    text = version;
  }
  FreeLibrary(ntdll);
  return text;
}

std::string Country() {
  const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
  // Without a buffer the call returns the size needed, terminating zero included; the second call
  // fills the text.
  const int size = GetGeoInfoA(nation, GEO_ISO2, nullptr, 0, 0);
  if (size <= 0) return "";
  std::string text(static_cast<size_t>(size), '\0');
  if (GetGeoInfoA(nation, GEO_ISO2, text.data(), size, 0) <= 0) return "";
  // Cuts off the terminating zero, which would otherwise be sent with the value: "DE" fills three
  // characters.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

std::string OsLanguage() {
  const LANGID language = GetUserDefaultUILanguage();
  if (language == 0x1400) return "";
  char name[16] = {};
  if (GetLocaleInfoA(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, name, sizeof name) <= 0) return "";
  return name;
}

// "My Saver" becomes "My_Saver".
std::string AppName(const std::string &productName) {
  std::string name = productName;
  for (char &c : name)
    if (c == ' ') c = '_';
  return name;
}

// A client for this machine, or null (its id unstored): the registry is touched only past the checks.
std::shared_ptr<GoogleAnalytics4> MakeClient(const AnalyticsEndpoint &endpoint,
                                             GoogleAnalytics4::RandomSource random = nullptr) {
  const auto [id, created] = GetAnalyticsClientId();
  // Stops before NextAnalyticsSessionCount, which is called only with an id at hand.
  if (id.empty()) return nullptr;
  // A newly created id counts as the first visit, which the client marks on its first hit.
  return std::make_shared<GoogleAnalytics4>(id, NextAnalyticsSessionCount(), created, endpoint, std::move(random));
}

}  // namespace

// An empty wallpaper value leaves the property out, which is not the same as "False". Version,
// country and system language are left out too when they cannot be found.
void SetMachineProperties(GoogleAnalytics4 &client, const std::string &language, std::optional<bool> wallpaper,
                          const std::vector<RECT> &monitors) {
  client.SetUserProperty("language", language);
  const std::string version = OsVersion();
  if (!version.empty()) client.SetUserProperty("os_version", version);
  if (wallpaper) client.SetUserProperty("is_wallpaper", *wallpaper ? "True" : "False");
  client.SetUserProperty("screen_count", std::to_string(monitors.size()));
  // The first monitor is "screen_size" without a number, the second is "screen_size2".
  for (size_t i = 0; i < monitors.size(); ++i)
    client.SetUserProperty(i == 0 ? "screen_size" : "screen_size" + std::to_string(i + 1), ScreenSize(monitors[i]));
  const std::string country = Country();
  if (!country.empty()) client.SetUserProperty("country", country);
  const std::string osLanguage = OsLanguage();
  if (!osLanguage.empty()) client.SetUserProperty("os_language", osLanguage);
}

// The off switch is asked before the settings are read. An empty result covers both refusals, so
// callers need one test.
std::optional<AnalyticsEndpoint> UsableAnalyticsEndpoint() {
  if (IsAnalyticsDisabled()) return std::nullopt;
  AnalyticsEndpoint endpoint = ReadAnalyticsEndpoint();
  if (!endpoint.IsSet()) return std::nullopt;
  return endpoint;
}

// Returns null and leaves pageTitle untouched when analytics cannot be used or no client could be
// made.
std::shared_ptr<GoogleAnalytics4> StartPlayerAnalytics(const PlayerAnalyticsFacts &facts, std::string &pageTitle) {
  const std::optional<AnalyticsEndpoint> endpoint = UsableAnalyticsEndpoint();
  if (!endpoint) return nullptr;
  const std::string name = AppName(facts.productName);
  std::shared_ptr<GoogleAnalytics4> client = MakeClient(*endpoint, facts.random);
  if (!client) return nullptr;
  client->SetAppName(name);
  // Drops the hash up to its first underscore: version "2.1" with "main_ab12" gives "2.1.ab12". A
  // hash without one is used whole.
  const size_t underscore = facts.buildHash.find('_');
  client->SetAppVersion(facts.version + "." +
                        (underscore == std::string::npos ? facts.buildHash : facts.buildHash.substr(underscore + 1)));
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%ux%u", facts.backBufferWidth, facts.backBufferHeight);
  client->SetScreenResolution(resolution);
  client->SetLanguage(facts.language);
  SetMachineProperties(*client, facts.language, facts.wallpaper, facts.monitors);
  pageTitle = name + "/" + (facts.wallpaper ? "Wallpaper" : "Screensaver");
  // The first event of this client, so it carries the session start. The fraction of a millisecond
  // is dropped: 12.3456 seconds give 12345.
  client->SendTiming(static_cast<unsigned int>(facts.sessionSeconds * 1000.0));
  client->SendPageView(pageTitle);
  return client;
}

// Returned by reference, so callers can fill or empty the one holder.
std::shared_ptr<GoogleAnalytics4> &SettingsAnalytics() {
  static std::shared_ptr<GoogleAnalytics4> holder;
  return holder;
}

void ReportSettingsSession(const std::string &language, const std::vector<RECT> &monitors) {
  const std::optional<AnalyticsEndpoint> endpoint = UsableAnalyticsEndpoint();
  if (!endpoint) return;
  const std::string name = AppName("Fernmoor");
  std::shared_ptr<GoogleAnalytics4> client = MakeClient(*endpoint);
  if (!client) return;
  // Held before the first event, so a later click reports into the same session. A client held
  // before is let go here.
  SettingsAnalytics() = client;
  client->SetAppName(name);
  client->SetAppVersion("1.0.1");
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%ux%u", static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN)),
                static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN)));
  client->SetScreenResolution(resolution);
  client->SetLanguage(language);
  // nullopt leaves is_wallpaper out of this session's hits.
  SetMachineProperties(*client, language, std::nullopt, monitors);
  client->SendPageView(name + "/Settings");
}

// Does nothing unless a settings session is held.
void ReportVisitWebsiteClicked() {
  if (SettingsAnalytics()) SettingsAnalytics()->SendEvent("VisitWebsiteClicked");
}

// If this was the last reference, "end" is sent now and not during the destruction of static
// objects.
void ReleaseSettingsAnalytics() { SettingsAnalytics().reset(); }
