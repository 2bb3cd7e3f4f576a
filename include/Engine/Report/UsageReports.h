// What the player and the settings program report: the start of each, the machine's facts as user properties,
// and the settings program's one analytics client. Nothing is made, stored or sent when the machine opted out
// or when no collector is set.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "Engine/Report/GoogleAnalytics4.h"

// The user properties both programs set from the machine: "language", "os_version", "is_wallpaper" (when given),
// "screen_count", "screen_size" and "screen_size2"..., "country", "os_language".
void SetMachineProperties(GoogleAnalytics4 &client, const std::string &language, std::optional<bool> wallpaper,
                          const std::vector<RECT> &monitors);

// The endpoint in use, or nothing when analytics is off or has nowhere to go.
std::optional<AnalyticsEndpoint> UsableAnalyticsEndpoint();

// What the player's start reports.
struct PlayerAnalyticsFacts {
  std::string productName;
  std::string version;
  std::string buildHash;
  std::string language;
  unsigned int backBufferWidth = 0;
  unsigned int backBufferHeight = 0;
  bool wallpaper = false;
  std::vector<RECT> monitors;
  double sessionSeconds = 0.0;
  // The client's generator (tests); the system's random source when empty.
  GoogleAnalytics4::RandomSource random;
};

// The player's client after its start-up events ("timing", then the page view), with the page title it keeps for
// later page views; null when analytics is off, unset, or the client id cannot be stored.
std::shared_ptr<GoogleAnalytics4> StartPlayerAnalytics(const PlayerAnalyticsFacts &facts, std::string &pageTitle);

// The settings program's client (empty until ReportSettingsSession made one); released at process end.
std::shared_ptr<GoogleAnalytics4> &SettingsAnalytics();
// The settings window's session report: its language code ("de", "fr", "ru", "en") and the monitor table's
// rectangles in table order. Replaces (and so ends) a client made before.
void ReportSettingsSession(const std::string &language, const std::vector<RECT> &monitors);
// The web-site link's event, when there is a client.
void ReportVisitWebsiteClicked();
// Ends the settings program's client now (its "end" event) rather than in the process's static clean-up.
void ReleaseSettingsAnalytics();
