// The usage-analytics client of both programs: the machine's client id and session count in the registry, the
// run's session and user properties, and each event as one POST of "/g/collect?" with all data in the query.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Engine/Report/AnalyticsSender.h"
#include "Engine/Report/ReportSettings.h"

// HKEY_LOCAL_MACHINE "Software\Veltmark": DisableAnalytics present as a string value.
bool IsAnalyticsDisabled();
// The stored ClientGuid (first-visit flag clear), or a new one stored now (flag set); empty when it cannot be
// stored, and also when the stored one is empty.
std::pair<std::string, bool> GetAnalyticsClientId();
// SessionCount + 1 (1 unless it is all digits), stored back.
int NextAnalyticsSessionCount();

class GoogleAnalytics4 {
public:
  // The generator of the session id and the "_p" numbers; by default seeded from the system's random source.
  using RandomSource = std::function<std::uint32_t()>;

  GoogleAnalytics4(const std::string &clientId, int sessionCount, bool firstVisit, const AnalyticsEndpoint &endpoint,
                   RandomSource random = nullptr);
  // Sends "end"; the sender then closes, giving it a short grace.
  virtual ~GoogleAnalytics4();
  GoogleAnalytics4(const GoogleAnalytics4 &) = delete;
  GoogleAnalytics4 &operator=(const GoogleAnalytics4 &) = delete;

  static bool IsDisabled() { return IsAnalyticsDisabled(); }

  void SetAppName(const std::string &name);
  void SetAppVersion(const std::string &version);
  void SetScreenResolution(const std::string &text);
  void SetLanguage(const std::string &text);
  void SetUserProperty(const std::string &key, const std::string &value);
  std::string GetUserAgent() const;
  void UpdateHeaders();

  // An event without parameters; "supportSession" goes as "page_view".
  void SendEvent(const std::string &name);
  void SendEventWithParams(const std::string &name, std::map<std::string, std::string> parameters);
  // "page_view", then "ScreenView", both with page_location and page_title = page.
  void SendPageView(const std::string &page);
  void SendTiming(unsigned int milliseconds);

  // The same calls under the settings program's names.
  void SetUserLanguage(const std::string &text) { SetLanguage(text); }
  void SendNamedEvent(const std::string &name) { SendEvent(name); }
  void SendEvent(const std::string &name, std::map<std::string, std::string> parameters) {
    SendEventWithParams(name, std::move(parameters));
  }
  void ScreenView(const std::string &screen) { SendPageView(screen); }

  static std::string UrlEncode(const std::string &text);
  static bool IsNumber(const std::string &text);

  const std::string &BaseQuery() const { return m_BaseQuery; }
  const std::string &LastTarget() const { return m_LastTarget; }
  std::uint32_t SessionId() const { return m_SessionId; }
  const AnalyticsSender &Sender() const { return m_Sender; }

private:
  RandomSource m_Random;
  std::string m_ClientId;
  std::string m_Origin;
  std::string m_BaseQuery;
  std::string m_ScreenResolution;
  std::string m_Language;
  std::string m_AppVersion;
  std::string m_AppName;
  DWORD m_LastEventTime = 0;
  std::string m_LastPage;
  int m_SessionCount = 0;
  std::uint32_t m_SessionId = 0;
  int m_HitCounter = 0;
  bool m_FirstVisit = false;
  std::map<std::string, std::string> m_UserProperties;
  std::string m_LastTarget;
  AnalyticsSender m_Sender;
};
