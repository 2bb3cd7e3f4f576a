// The player's usage analytics: its start-up events after the device, its keep-alives from the main loop; the
// client's release with the frame sends the end.
#include "D3DApplication/D3DApplication.h"

#include "Engine/Report/UsageReports.h"
#include "Engine/Utils/LocalTimer.h"

void CD3DApplication::StartAnalytics() {
  PlayerAnalyticsFacts facts;
  facts.productName = GetProductName();
  facts.version = GetVersion();
  facts.buildHash = GetBuildHash();
  facts.language = GetLanguage();
  facts.backBufferWidth = m_pPresentParameters->BackBufferWidth;
  facts.backBufferHeight = m_pPresentParameters->BackBufferHeight;
  facts.wallpaper = m_bWallpaperMode;
  for (UINT i = 0; i < m_MonitorCount; ++i) facts.monitors.push_back(m_Monitors[i].rect);
  facts.sessionSeconds = m_pSessionTimer->GetTime();
  m_pAnalytics = StartPlayerAnalytics(facts, m_AnalyticsPageTitle);
  m_LastAnalyticsKeepAlive = static_cast<float>(m_pSessionTimer->GetTime());
}

void CD3DApplication::KeepAnalyticsAlive() {
  if (!m_pAnalytics) return;
  const float now = static_cast<float>(m_pSessionTimer->GetTime());
  const float since = now - m_LastAnalyticsKeepAlive;
  if (since <= 300.0f) return;
  // After a long pause the run counts as a new visit of the page.
  if (since > 1800.0f) m_pAnalytics->SendPageView(m_AnalyticsPageTitle);
  else m_pAnalytics->SendEvent("supportSession");
  m_LastAnalyticsKeepAlive = now;
}
