// Short texts over the scene that fade in, stay and fade out, each over a dark shadow; one list for the process.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CLocalTimer;
class Font;

class OnScreenMessages {
public:
  struct Entry {
    std::string text;
    float start = 0.0f;     // seconds on the list's clock
    float duration = 0.0f;  // from start to disappearance
    float position[2] = {0.0f, 0.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float scale = 1.0f;
    int alpha = 0;  // the opacity last drawn, 0..255
  };

  // The process's list, made at the first call.
  static OnScreenMessages &Instance();

  OnScreenMessages();
  ~OnScreenMessages();
  OnScreenMessages(const OnScreenMessages &) = delete;
  OnScreenMessages &operator=(const OnScreenMessages &) = delete;

  void Add(const std::string &text, const float position[2], const float colour[4], float scale, float delay,
           float duration);
  // Removes what has expired, then draws the others (shadow first) on the font's batch.
  void Draw(Font &font);
  // The opacity an entry of that age shows; 0 outside (0, duration).
  float AlphaAt(const Entry &entry, float age) const;
  float Now();

  std::vector<Entry> &Entries() { return m_Entries; }
  void SetTextOffset(float x, float y) {
    m_TextOffset[0] = x;
    m_TextOffset[1] = y;
  }
  void Clear() { m_Entries.clear(); }

  float m_FadeInTime = 0.25f;
  float m_FadeOutTime = 0.25f;

private:
  float m_TextOffset[2] = {0.8f, 0.9f};
  std::unique_ptr<CLocalTimer> m_Clock;
  std::vector<Entry> m_Entries;
};
