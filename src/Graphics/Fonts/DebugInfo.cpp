/*
 * Gathers debug lines, triangles and text during a frame and draws them together as an overlay.
 * The shape methods break their figures down into AddLine and AddTriangle, which append coloured
 * vertices to shared batches, while DrawText and Printf fill text lists. Render draws the batches
 * first and the text over them but empties neither, so the same content appears again until Clear
 * is called. Text drawn immediately goes through a CachedText of its own and leaves the queued
 * text untouched.
 */
#include "Engine/Graphics/DebugInfo.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

CDebugInfo *CDebugInfo::Instance() {
  // Never destroyed: other process-wide objects may still draw while the process ends.
  static CDebugInfo *instance = new CDebugInfo();
  return instance;
}

CDebugInfo::CDebugInfo()
    : m_RenderDevice(CRenderDevice::Instance()),
      m_QueuedText(&m_Font),
      m_ImmediateText(&m_Font),
      m_ConsoleText(&m_Font) {
  // The overlay reads its font from the working directory only, never from the resources.
  if (!m_Font.LoadFromFile("SmallFont.fnt") && !m_Font.LoadFromFile("NewFont.fnt")) {
    CLog::Print("CDebugInfo: FAILED to find any fonts\n");
  }
  // Overlay text is drawn at scale 1, where point sampling keeps each glyph pixel sharp.
  m_QueuedText.m_LinearFilter = false;
  m_ImmediateText.m_LinearFilter = false;
  m_ConsoleText.m_LinearFilter = false;
}

void CDebugInfo::AddLine(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, const D3DXCOLOR &colour) {
  const D3DCOLOR packed = Font::PackColour(colour);
  m_Lines.AddIndex(static_cast<std::uint32_t>(m_Lines.AddVertex({from.x, from.y, from.z, packed})));
  m_Lines.AddIndex(static_cast<std::uint32_t>(m_Lines.AddVertex({to.x, to.y, to.z, packed})));
}

void CDebugInfo::AddTriangle(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b, const D3DXVECTOR3 &c,
                             const D3DXCOLOR &colour) {
  const D3DCOLOR packed = Font::PackColour(colour);
  for (const D3DXVECTOR3 *p : {&a, &b, &c}) {
    m_Triangles.AddIndex(static_cast<std::uint32_t>(m_Triangles.AddVertex({p->x, p->y, p->z, packed})));
  }
}

void CDebugInfo::DrawCircle(const D3DXVECTOR3 &centre, const D3DXVECTOR3 &n, float radius, const D3DXCOLOR &colour) {
  // Both forms are perpendicular to n, as the products cancel in the dot product. The second would
  // be the zero vector for n = (0, 0, 1), so a normal near +z takes the first, which gives (-1, 0,
  // 0).
  const D3DXVECTOR3 w = n.z > 0.9f ? D3DXVECTOR3(-n.z, 0, n.x) : D3DXVECTOR3(n.y, -n.x, 0);
  D3DXVECTOR3 u;
  D3DXVec3Cross(&u, &n, &w);
  auto at = [&](float angle) { return centre + radius * (std::cos(angle) * u + std::sin(angle) * w); };
  // 40 steps of this angle, 9 degrees each, make the full turn.
  constexpr float step = 0.15707964f;
  for (int i = 0; i < 40; ++i) {
    const float angle = static_cast<float>(i) * step;
    AddLine(at(angle), at(angle + step), colour);
  }
}

// Draws three circles about the same centre, with the axis and two directions perpendicular to it
// as normals. Axis (0, 0, 5) gives the normals (0, 0, 1), (-1, 0, 0) and (0, -1, 0).
void CDebugInfo::DrawSphere(const D3DXVECTOR3 &centre, const D3DXVECTOR3 &axis, float radius,
                            const D3DXCOLOR &colour) {
  D3DXVECTOR3 n;
  // A zero axis has no direction to normalise, so z stands in for it.
  if (D3DXVec3LengthSq(&axis) > 0) {
    D3DXVec3Normalize(&n, &axis);
  } else {
    n = D3DXVECTOR3(0, 0, 1);
  }
  D3DXVECTOR3 across = n.z > 0.9f ? D3DXVECTOR3(-n.z, 0, n.x) : D3DXVECTOR3(n.y, -n.x, 0);
  D3DXVec3Normalize(&across, &across);
  D3DXVECTOR3 third;
  D3DXVec3Cross(&third, &n, &across);
  DrawCircle(centre, n, radius, colour);
  DrawCircle(centre, across, radius, colour);
  DrawCircle(centre, third, radius, colour);
}

// a and b span the plane perpendicular to d. The length of d sets the height: the tip lies five
// times d from the base, so d = (1, 0, 0) puts it 5 units along x.
void CDebugInfo::DrawCone(const D3DXVECTOR3 &base, const D3DXVECTOR3 &d, float radius, const D3DXCOLOR &colour) {
  D3DXVECTOR3 a(-d.z, 0, d.x);
  D3DXVec3Normalize(&a, &a);
  D3DXVECTOR3 b(d.x * d.y, -d.z * d.z - d.x * d.x, d.z * d.y);
  D3DXVec3Normalize(&b, &b);
  const D3DXVECTOR3 tip = base + 5.0f * d;
  D3DXVECTOR3 previous;
  // 21 points at 18-degree steps: the last falls on the first and closes the ring. The first has
  // no predecessor, so it only gets its line to the tip.
  for (int i = 0; i <= 20; ++i) {
    const float angle = static_cast<float>(i) * 0.31415927f;
    const D3DXVECTOR3 p = base + radius * std::cos(angle) * a + radius * std::sin(angle) * b;
    if (i > 0) AddLine(previous, p, colour);
    AddLine(tip, p, colour);
    previous = p;
  }
}

void CDebugInfo::DrawArrow(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, const D3DXCOLOR &colour) {
  D3DXVECTOR3 d = to - from;
  D3DXVec3Normalize(&d, &d);
  D3DXVECTOR3 p1 = d.z >= 0.99f ? D3DXVECTOR3(-d.z, 0, d.x) : D3DXVECTOR3(d.y, -d.x, 0);
  D3DXVec3Normalize(&p1, &p1);
  D3DXVECTOR3 p2;
  D3DXVec3Cross(&p2, &d, &p1);
  D3DXVec3Normalize(&p2, &p2);

  // The head starts at the end point and reaches one unit past it: an arrow from (0, 0, 0) to (3,
  // 0, 0) has its tip at (4, 0, 0). Head and shaft are each a crossed pair of flat shapes, visible
  // from more sides, the head 1 unit wide at its base and the shaft 0.2.
  const D3DXVECTOR3 tip = to + d;
  AddTriangle(to - p1 / 2, to + p1 / 2, tip, colour);
  AddTriangle(tip, to + p2 / 2, to - p2 / 2, colour);
  const D3DXVECTOR3 q1 = p1 * 0.099999994f;
  const D3DXVECTOR3 q2 = p2 * 0.099999994f;
  AddTriangle(from - q1, from + q1, to + q1, colour);
  AddTriangle(to + q1, to - q1, from - q1, colour);
  AddTriangle(from - q2, from + q2, to + q2, colour);
  AddTriangle(to + q2, to - q2, from - q2, colour);
}

void CDebugInfo::DrawText(int x, int y, const std::string &text, const D3DXCOLOR &colour, bool immediately) {
  const D3DXVECTOR2 position(static_cast<float>(x), static_cast<float>(y));
  if (!immediately) {
    m_QueuedText.AddText(text, position, colour, 1.0f);
    return;
  }
  // The list is emptied first, so an immediate call draws its own text only.
  m_ImmediateText.Clear();
  m_ImmediateText.AddText(text, position, colour, 1.0f);
  m_ImmediateText.Draw();
}

void CDebugInfo::Printf(const char *format, ...) {
  char buffer[PRINTF_BUFFER];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (written < 0) return;
  // Cuts the line to the console's limit; for shorter text this lands behind the terminator
  // already there and changes nothing.
  buffer[PRINTF_MAX_CHARACTERS] = '\0';
  m_ConsoleLines.emplace_back(buffer);
  m_ConsoleLineCount = m_ConsoleLines.size();
}

void CDebugInfo::SetConsolePosition(int x, int y, int lineStep) {
  m_ConsoleX = x;
  m_ConsoleFirstY = y;
  m_ConsoleLineStep = lineStep;
  m_ConsoleY = y;
}

// Clearing m_QueuedText also drops its built state, so the next Render lays out the new text.
void CDebugInfo::Clear() {
  m_Lines.Clear();
  m_Triangles.Clear();
  m_ScreenLines.Clear();
  m_QueuedText.Clear();
  m_ConsoleValueLines.clear();
  m_ConsoleLines.clear();
  m_ConsoleLineCount = 0;
  m_ConsoleY = m_ConsoleFirstY;
}

void CDebugInfo::Render() {
  CRenderDevice *rd = m_RenderDevice;
  IDirect3DDevice9 *device = rd->m_Device;
  if (!device) return;

  const bool anyGeometry = m_Lines.GetIndexCount() || m_ScreenLines.GetIndexCount() || m_Triangles.GetIndexCount();
  if (anyGeometry) {
    rd->PushStates();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Vertices are taken as world coordinates, so a world matrix left from earlier drawing must
    // not move them.
    rd->SetTransform(D3DTS_WORLD, &identity);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    rd->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    rd->SetRenderState(D3DRS_LIGHTING, 0);
    rd->SetRenderState(D3DRS_FOGENABLE, 0);
    rd->SetRenderState(D3DRS_COLORVERTEX, 1);
    rd->SetRenderState(D3DRS_ALPHATESTENABLE, 0);

    // Lines are drawn opaque, then triangles blended and without culling, so their winding does
    // not matter.
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_Lines.Draw();
    m_ScreenLines.Draw();

    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Triangles.Draw();
    rd->PopStates();
  }

  m_QueuedText.Draw();

  // Console lines downwards from the console's current line.
  m_ConsoleText.Clear();
  const D3DXCOLOR white(1, 1, 1, 1);
  // A local copy, so repeated Renders start at the same height: from 10 with a step of 12, the
  // lines sit at 10, 22 and 34.
  int y = m_ConsoleY;
  for (const std::string &line : m_ConsoleLines) {
    m_ConsoleText.AddText(line, D3DXVECTOR2(static_cast<float>(m_ConsoleX), static_cast<float>(y)), white, 1.0f);
    y += m_ConsoleLineStep;
  }
  m_ConsoleText.Draw();
}
