/*
 * Puts the help lines on the message list, each a little later than the one before, and on a
 * second press makes them fade early. Toggle tells the phase from its own clock and the last
 * showing's totals.
 */
#include "D3DApplication/HotKeyHelp.h"

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"

CHotKeyHelp::CHotKeyHelp() : m_Clock(new CLocalTimer(GetGlobalTimer())) {}

CHotKeyHelp::~CHotKeyHelp() = default;

float CHotKeyHelp::ClockNow() { return static_cast<float>(m_Clock->GetTime()); }

void CHotKeyHelp::Toggle(OnScreenMessages &messages, const std::vector<Line> &lines, const Layout &layout) {
  const float now = ClockNow();
  if (m_bShownBefore && now <= FIRST_DURATION) {
    const float appearing = m_TotalDelay + messages.m_FadeInTime;
    const float fading = m_LastDuration + m_TotalDelay - messages.m_FadeOutTime;
    // Lines still appearing or already fading keep their course.
    if (now <= appearing || now >= fading) return;
    // With ten lines, fade times of 0.25 s and a press at 3 s, appearing is 1.25, fading 5.25 and
    // shift 4.5 - 1.75 - 0.25 = 2.5.
    const float shift = m_LastDuration - (now - appearing) - messages.m_FadeOutTime;
    for (OnScreenMessages::Entry &entry : messages.Entries()) entry.start -= shift;
    // The clock moves along, in that example to 5.5 s and so past fading; a further press then
    // changes nothing until FIRST_DURATION is over.
    m_Clock->SetTime(now + shift);
    return;
  }
  m_bShownBefore = true;
  float delay = 0.0f;
  float duration = FIRST_DURATION;
  float y = layout.y;
  for (const Line &line : lines) {
    if (line.label.empty() || line.description.empty()) continue;
    const float label[2] = {layout.x, y};
    const float description[2] = {layout.x + layout.column, y};
    messages.Add(line.label, label, layout.colour, layout.scale, delay, duration);
    messages.Add(line.description, description, layout.colour, layout.scale, delay, duration);
    delay += DELAY_STEP;
    duration -= DURATION_STEP;
    y += layout.lineStep;
  }
  m_TotalDelay = delay;
  m_LastDuration = duration;
  m_Clock->SetTime(0.0f);
}
