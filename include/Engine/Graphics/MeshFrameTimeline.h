#pragma once
// The play state of a morph animation: a looping time from a local timer, and the mesh frames it runs over.

#include <cstdint>
#include <vector>

#include "Engine/Graphics/SoftwareMesh.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/RefCounter.h"

class MeshFrameTimeline {
public:
  // The frame interval and the blend factor between its two frames at the timer's time; index 0 and the
  // arguments unchanged while the timeline does not play. time gets the looped time plus the start offset.
  void Evaluate(int &index, float &factor, float &time);

  float m_Length = 0.0f;
  float m_StartOffset = 0.0f;
  int32_t m_RepeatCount = 0;
  bool m_Playing = false;
  bool m_RewindAtEnd = false;
  CLocalTimer m_Timer;
  std::vector<float> m_FrameTimes;
};

// One morph frame: its time and one pose per mesh, in mesh order.
struct MeshFrame {
  float m_Time = 0.0f;
  std::vector<TRefPtr<SoftwareMesh>> m_Meshes;
};
