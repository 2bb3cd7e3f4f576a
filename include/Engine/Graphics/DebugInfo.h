// The process-wide collector of debug drawing: coloured lines and triangles, screen text and console
// lines gathered by any code during a frame, drawn by the frame and emptied once a frame.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/SimpleMesh.h"
#include "Engine/Utils/LocalTimer.h"

class CRenderDevice;

class CDebugInfo {
public:
  static constexpr std::size_t PRINTF_BUFFER = 2048;
  static constexpr std::size_t PRINTF_MAX_CHARACTERS = 2046;

  // Made on first use, kept until the process ends.
  static CDebugInfo *Instance();

  // Loads "SmallFont.fnt", else "NewFont.fnt", from the working directory.
  CDebugInfo();
  CDebugInfo(const CDebugInfo &) = delete;
  CDebugInfo &operator=(const CDebugInfo &) = delete;

  void AddLine(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, const D3DXCOLOR &colour);
  void AddTriangle(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b, const D3DXVECTOR3 &c, const D3DXCOLOR &colour);
  void DrawCircle(const D3DXVECTOR3 &centre, const D3DXVECTOR3 &normal, float radius, const D3DXCOLOR &colour);
  // Three circles about the axis and two directions across it.
  void DrawSphere(const D3DXVECTOR3 &centre, const D3DXVECTOR3 &axis, float radius, const D3DXCOLOR &colour);
  void DrawCone(const D3DXVECTOR3 &base, const D3DXVECTOR3 &direction, float radius, const D3DXCOLOR &colour);
  void DrawArrow(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, const D3DXCOLOR &colour);
  // Queued for the frame, or drawn at once with its own cached text.
  void DrawText(int x, int y, const std::string &text, const D3DXCOLOR &colour, bool immediately = false);
  void Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
  void SetConsolePosition(int x, int y, int lineStep);
  // Empties everything collected since the last Clear.
  void Clear();
  // Draws what was collected: world lines, screen lines and triangles with colours from the vertices,
  // then the queued text and the console lines.
  void Render();

  const std::vector<std::string> &ConsoleLines() const { return m_ConsoleLines; }

  CRenderDevice *m_RenderDevice;
  WorldLineMesh m_Lines;
  // Screen-space lines: emptied and drawn here, filled by their owners.
  ScreenLineMesh m_ScreenLines;
  TriangleMesh m_Triangles;
  Font m_Font;
  CachedText m_QueuedText;
  CachedText m_ImmediateText;
  CachedText m_ConsoleText;
  std::vector<std::array<char, 72>> m_ConsoleValueLines;
  int m_ConsoleX = 0;
  int m_ConsoleFirstY = 0;
  int m_ConsoleLineStep = 0;
  int m_ConsoleY = 0;
  std::vector<std::string> m_ConsoleLines;
  std::size_t m_ConsoleLineCount = 0;
  CLocalTimer m_Timer;
};
