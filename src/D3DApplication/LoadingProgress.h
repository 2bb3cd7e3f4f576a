// The loading screen's count of finished steps and its throttle: which call draws a screen, at what percentage.
#pragma once

class CLoadingProgress {
public:
  // Less time than this since the last drawn screen draws only the screen at 100 %.
  static constexpr double THROTTLE_SECONDS = 0.05;
  // The last percentage before any screen was drawn.
  static constexpr unsigned int NONE_SHOWN = 255;

  enum class Action {
    Skip,         // nothing to draw
    ReleaseLogo,  // loading has passed its end after 100 % was shown: the logo goes, nothing is drawn
    Draw,         // a screen at `percentage`
  };
  struct Decision {
    Action action;
    unsigned int percentage;
  };

  // Adds `step` finished steps at the time `now` (seconds) and decides; a drawn screen is remembered.
  Decision Advance(unsigned int step, double now);

  void SetTotal(unsigned int total) { m_Total = total; }
  unsigned int GetTotal() const { return m_Total; }
  unsigned int GetIndex() const { return m_Index; }
  void SetIndex(unsigned int index) { m_Index = index; }
  unsigned int GetLastPercentage() const { return m_LastPercentage; }

private:
  unsigned int m_Index = 0;
  unsigned int m_Total = 0;
  unsigned int m_LastPercentage = NONE_SHOWN;
  bool m_bStarted = false;
  double m_LastDrawTime = 0.0;
};
