// The animal calls of the wood: a few channels, each calling now and then with a sound and a place picked by
// the least-used rule (never the previous pick while another is possible), the sound following its place.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "Engine/Scene/RandomSelector.h"
#include "Engine/Utils/LocalTimer.h"

class Object;
class SoundObject;

class RandomSoundPlayer {
public:
  // One call as it starts: its channel, indices into the sounds and emitters, and how often it plays.
  struct Call {
    int channel;
    int sound;
    int emitter;
    int loops;
  };

  void AddSound(SoundObject *sound);
  void AddEmitter(Object *emitter);
  // The pause between the calls of one channel, in seconds.
  void SetIntervals(float minimum, float maximum);
  // The number of channels (below 0: none); every channel's first call comes within the minimum interval.
  void SetChannelCount(int count);
  // How often one call repeats: 1 to the maximum (a maximum below 1 gives 1).
  void SetMaxLoops(int maximum);
  // The per-frame step: channels whose pause is over call, finished calls are dropped, the others follow their
  // emitters.
  void Update();

  int GetChannelCount() const { return static_cast<int>(m_Timers.size()); }
  const std::vector<std::pair<SoundObject *, Object *>> &GetPlaying() const { return m_Playing; }
  const CRandomSelector<SoundObject *> &GetSounds() const { return m_Sounds; }
  const CRandomSelector<Object *> &GetEmitters() const { return m_Emitters; }
  int GetMinLoops() const { return m_MinLoops; }
  int GetMaxLoops() const { return m_MaxLoops; }

  // Told of every call as it starts (none by default).
  std::function<void(const Call &)> onCall;

private:
  float m_MinInterval = 0.0f;
  float m_MaxInterval = 0.0f;
  int m_MinLoops = 1;
  int m_MaxLoops = 1;
  std::vector<CLocalTimer> m_Timers;
  std::vector<std::pair<SoundObject *, Object *>> m_Playing;
  CRandomSelector<Object *> m_Emitters;
  CRandomSelector<SoundObject *> m_Sounds;
};
