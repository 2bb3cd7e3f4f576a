/*
 * Starts sounds at random emitters from several independent channels and keeps each running sound
 * at its emitter. A channel is one timer set to a negative value; it calls once the timer has
 * climbed above zero. Update first starts the calls that are due, adding each to the playing list,
 * then rebuilds that list from the entries still sounding. SetIntervals has to run before
 * SetChannelCount, because the first delays are drawn from the minimum interval.
 */
#include "Show/Scene/RandomSoundPlayer.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/Scene/Object.h"
#include "Engine/Sound/SoundObject.h"

namespace {

// The sound at the emitter's world position, at once.
void PlaceAt(SoundObject *sound, Object *emitter) {
  if (!sound || !emitter) return;
  const D3DXVECTOR3 *p = emitter->GetPosition();
  if (!p) return;
  if (IDirectSound3DBuffer *buffer = sound->Get3DBuffer()) buffer->SetPosition(p->x, p->y, p->z, DS3D_IMMEDIATE);
}

bool StillPlaying(SoundObject *sound) { return sound && (sound->IsBufferPlaying() || sound->GetPlayCount() > 0); }

}  // namespace

void RandomSoundPlayer::AddSound(SoundObject *sound) { m_Sounds.Add(sound); }

void RandomSoundPlayer::AddEmitter(Object *emitter) { m_Emitters.Add(emitter); }

void RandomSoundPlayer::SetIntervals(float minimum, float maximum) {
  m_MinInterval = minimum;
  m_MaxInterval = maximum;
}

void RandomSoundPlayer::SetChannelCount(int count) {
  m_Timers.resize(static_cast<size_t>(std::max(count, 0)));
  for (CLocalTimer &timer : m_Timers)
    timer.SetTime(-(static_cast<float>(std::rand()) / 32767.0f) * m_MinInterval);
}

void RandomSoundPlayer::SetMaxLoops(int maximum) {
  m_MinLoops = 1;
  // Keeps the divisor of Update's remainder at 1 or more.
  m_MaxLoops = std::max(maximum, m_MinLoops);
}

void RandomSoundPlayer::Update() {
  if (m_Emitters.m_Items.empty() || m_Sounds.m_Items.empty()) return;
  for (size_t channel = 0; channel < m_Timers.size(); ++channel) {
    CLocalTimer &timer = m_Timers[channel];
    if (!(timer.GetTime() > 0.0)) continue;
    // With intervals 5 and 20, a draw of half sets -5 - 0.5 * 15 = -12.5, so the next call comes
    // 12.5 seconds later.
    timer.SetTime(-m_MinInterval - (static_cast<float>(std::rand()) / 32767.0f) * (m_MaxInterval - m_MinInterval));
    const int s = m_Sounds.Pick();
    const int e = m_Emitters.Pick();
    SoundObject *sound = m_Sounds.m_Items[static_cast<size_t>(s)];
    Object *emitter = m_Emitters.m_Items[static_cast<size_t>(e)];
    // A null sound is listed too, but StillPlaying drops it below in the same Update.
    m_Playing.emplace_back(sound, emitter);
    PlaceAt(sound, emitter);
    const int loops = m_MinLoops + std::rand() % (m_MaxLoops - m_MinLoops + 1);
    if (sound) sound->PlayRepeated(loops);
    if (onCall) onCall(Call{static_cast<int>(channel), s, e, loops});
  }
  std::vector<std::pair<SoundObject *, Object *>> still;
  still.reserve(m_Playing.size());
  for (auto &entry : m_Playing) {
    if (!StillPlaying(entry.first)) continue;
    PlaceAt(entry.first, entry.second);
    still.push_back(entry);
  }
  m_Playing.swap(still);
}
