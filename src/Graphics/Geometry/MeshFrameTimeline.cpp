/*
 * Turns the timer's time into a pair of neighbouring mesh frames and the blend factor between
 * them. The time is first wrapped into the loop and moved by the start offset. A position guessed
 * as if the frames were evenly spread then starts a search, forwards or backwards, for the
 * interval that really holds it.
 */
#include "Engine/Graphics/MeshFrameTimeline.h"

#include <cmath>

void MeshFrameTimeline::Evaluate(int &index, float &factor, float &time) {
  index = 0;
  // Once stopped, factor and time keep whatever the caller put in them.
  if (!m_Playing) return;

  const float t = static_cast<float>(m_Timer.GetTime());
  // A loop of no length stays at its start instead of dividing by zero.
  float b = m_Length > 0.0f ? std::fmod(t, m_Length) : 0.0f;
  if (m_RepeatCount != -1) {
    const bool usedUp = m_Length > 0.0f ? std::floor(t / m_Length) >= static_cast<float>(m_RepeatCount) : true;
    if (usedUp) {
      m_Playing = false;
      b = m_RewindAtEnd ? 0.0f : m_Length;
    }
  }
  b += m_StartOffset;
  time = b;

  const int n = static_cast<int>(m_FrameTimes.size());
  factor = 0.0f;
  if (n < 2) return;
  const float first = m_FrameTimes[0];
  const float span = m_FrameTimes[n - 1] - first;
  // Frames all at one time: the first frame.
  if (!(span > 0.0f)) return;
  // Times 0, 1 and 4 with b = 2 give 2 * 2 / 4 = 1; interval 1 holds b, so index is 1 and factor
  // (2 - 1) / 3.
  const float estimate = static_cast<float>(n - 1) * (b - first) / span;
  if (!(estimate >= 0.0f) || estimate >= static_cast<float>(n)) return;
  int k = static_cast<int>(estimate);
  if (k == n - 1) {
    index = n - 2;
    factor = 1.0f;
    return;
  }
  const auto interval = [&](int i) { return m_FrameTimes[i] <= b && b <= m_FrameTimes[i + 1]; };
  if (b >= m_FrameTimes[k]) {
    for (; k < n - 1; ++k)
      if (interval(k)) break;
  } else {
    for (k = k - 1; k > -1; --k)
      if (interval(k)) break;
  }
  if (k < 0 || k >= n - 1) return;
  const float gap = m_FrameTimes[k + 1] - m_FrameTimes[k];
  index = k;
  factor = gap > 0.0f ? (b - m_FrameTimes[k]) / gap : 0.0f;
}
