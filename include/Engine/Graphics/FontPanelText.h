// The tuning panel's text surface on a bitmap font: texts go into the font's batch, background
// rectangles are drawn at once, so they end up behind the texts when the batch is drawn.
#pragma once

#include <string>

#include "Engine/Graphics/Font.h"
#include "Engine/Tuning/TuningControl.h"

class CFontPanelText : public TuningControl::CPanelText {
public:
  explicit CFontPanelText(Font &font) : m_Font(font) {}

  float LineHeight() override { return static_cast<float>(m_Font.GetLineHeight()); }
  float TextWidth(const std::string &text, float scale) override { return m_Font.MeasureText(text, scale); }
  void DrawText(const std::string &text, float x, float y, const float colour[4], float scale) override {
    m_Font.DrawText(text, D3DXVECTOR2(x, y), colour, scale);
  }
  void DrawRect(int left, int top, int right, int bottom, const float colour[4]) override {
    Font::DrawRect(left, top, right, bottom, colour);
  }

private:
  Font &m_Font;
};
