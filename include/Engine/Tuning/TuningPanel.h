// What the on-screen tuning panel draws with: its colours and layout, and the text surface it draws on.
#pragma once

#include <string>

#include "Engine/Tuning/TuningControl.h"

struct TuningControl::PanelStyle {
  // RGB with alpha 1.
  float activeAdd[4] = {0, 0, 0, 1};
  float branchColour[4] = {1, 1, 1, 1};
  float leafColour[4] = {1, 1, 1, 1};
  float valueColour[4] = {1, 1, 1, 1};
  float detailColour[4] = {1, 1, 1, 1};
  float backgroundColour[4] = {0, 0, 0, 1};
  float filterColour[4] = {1, 1, 1, 1};
  float pathColour[4] = {1, 1, 1, 1};
  bool backgroundOn = false;
  float backgroundMargin[2] = {0, 0};
  float tabShift = 0;
  float scale = 1;
  float position[2] = {0, 0};
  int visibleRange = 0;
};

// The text and rectangles of the panel go through this; the application backs it with its bitmap font.
class TuningControl::CPanelText {
public:
  virtual ~CPanelText() = default;
  // Line height of the font in pixels at scale 1.
  virtual float LineHeight() = 0;
  virtual float TextWidth(const std::string &text, float scale) = 0;
  virtual void DrawText(const std::string &text, float x, float y, const float colour[4], float scale) = 0;
  virtual void DrawRect(int left, int top, int right, int bottom, const float colour[4]) = 0;
};
