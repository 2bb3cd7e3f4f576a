/*
 * Keeps timed texts on a clock of its own and draws them with a fade at both ends. Add stamps an
 * entry with its start time; Draw drops the entries whose time is over, asks AlphaAt for the
 * opacity of those showing and draws each text twice. An entry added with a delay waits in the
 * list.
 */
#include "D3DApplication/OnScreenMessages.h"

#include <algorithm>

#include <d3dx9math.h>

#include "Engine/Graphics/Font.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"

OnScreenMessages &OnScreenMessages::Instance() {
  static OnScreenMessages list;
  return list;
}

OnScreenMessages::OnScreenMessages() : m_Clock(new CLocalTimer(GetGlobalTimer())) {}

OnScreenMessages::~OnScreenMessages() = default;

float OnScreenMessages::Now() { return static_cast<float>(m_Clock->GetTime()); }

void OnScreenMessages::Add(const std::string &text, const float position[2], const float colour[4], float scale,
                           float delay, float duration) {
  Entry entry;
  entry.text = text;
  entry.start = Now() + delay;
  entry.duration = duration;
  entry.position[0] = position[0];
  entry.position[1] = position[1];
  std::copy(colour, colour + 4, entry.colour);
  entry.scale = scale;
  m_Entries.push_back(entry);
}

float OnScreenMessages::AlphaAt(const Entry &entry, float age) const {
  if (!(age > 0.0f && age < entry.duration)) return 0.0f;
  float alpha = entry.colour[3];
  // With a duration of 2 s and fades of 0.25 s, ages 0.125 and 1.875 both give half the colour's
  // alpha. A fade time of 0 never reaches its division, because the age lies strictly between 0
  // and the duration.
  if (age < m_FadeInTime) alpha *= age / m_FadeInTime;
  if (age > entry.duration - m_FadeOutTime) alpha *= (entry.duration - age) / m_FadeOutTime;
  return alpha;
}

void OnScreenMessages::Draw(Font &font) {
  const float now = Now();
  m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                 [now](const Entry &entry) { return now - entry.start > entry.duration; }),
                  m_Entries.end());
  for (Entry &entry : m_Entries) {
    const float age = now - entry.start;
    // Entries still waiting have a negative age: the removal keeps them and this test skips them.
    if (!(age > 0.0f && age < entry.duration)) continue;
    const float alpha = AlphaAt(entry, age);
    entry.alpha = static_cast<int>(alpha * 255.0f);
    const float shadow[4] = {0.0f, 0.0f, 0.0f, alpha};
    font.DrawText(entry.text, D3DXVECTOR2(entry.position[0], entry.position[1]), shadow, entry.scale);
    const float colour[4] = {entry.colour[0], entry.colour[1], entry.colour[2], alpha};
    font.DrawText(entry.text, D3DXVECTOR2(entry.position[0] - m_TextOffset[0], entry.position[1] - m_TextOffset[1]),
                  colour, entry.scale);
  }
}
