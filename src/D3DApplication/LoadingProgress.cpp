#include "D3DApplication/LoadingProgress.h"

CLoadingProgress::Decision CLoadingProgress::Advance(unsigned int step, double now) {
  if (!m_bStarted) {
    // The first call always finds the throttle open.
    m_bStarted = true;
    m_LastDrawTime = now - 1.0;
  }
  m_Index += step;
  unsigned int percentage = 100;
  if (m_Index > m_Total) {
    // 255 is "nothing shown yet": a total of 0 still shows its 100 % once.
    if (m_LastPercentage >= 100 && m_LastPercentage != NONE_SHOWN) return {Action::ReleaseLogo, 100};
  } else if (m_Total > 0) {
    percentage = static_cast<unsigned int>(static_cast<float>(m_Index) / static_cast<float>(m_Total) * 100.0f);
  }
  const bool throttled = now - m_LastDrawTime < THROTTLE_SECONDS;
  const bool draw = throttled ? percentage == 100 : (percentage != m_LastPercentage || percentage == 100);
  if (!draw) return {Action::Skip, percentage};
  m_LastDrawTime = now;
  m_LastPercentage = percentage;
  return {Action::Draw, percentage};
}
