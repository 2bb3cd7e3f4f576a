// The F1 help: the hot keys line by line as on-screen messages, and, pressed again while they are fully shown,
// their early fade-out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "D3DApplication/OnScreenMessages.h"

class CLocalTimer;

class CHotKeyHelp {
public:
  // How long the first line stays, and by how much each further line is shorter and later.
  static constexpr float FIRST_DURATION = 7.0f;
  static constexpr float DURATION_STEP = 0.25f;
  static constexpr float DELAY_STEP = 0.1f;

  struct Line {
    std::string label;
    std::string description;
  };
  struct Layout {
    float x;            // the label column
    float column;       // the description column's distance from the labels
    float y;            // the first line
    float lineStep;     // between lines
    float colour[4];
    float scale;
  };

  CHotKeyHelp();
  ~CHotKeyHelp();

  // Shows the lines (those with a label and a description), or cuts a fully shown help short.
  void Toggle(OnScreenMessages &messages, const std::vector<Line> &lines, const Layout &layout);
  // Seconds since the help was last shown.
  float ClockNow();

private:
  bool m_bShownBefore = false;
  std::unique_ptr<CLocalTimer> m_Clock;
  float m_TotalDelay = 0.0f;
  float m_LastDuration = FIRST_DURATION;
};
