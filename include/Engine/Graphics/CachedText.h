// Queued strings laid out once as textured quads in one vertex buffer and drawn with one call until
// the queue is cleared.
#pragma once

#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Graphics/BufferManager.h"

class CRenderDevice;
class Font;

class CachedText {
public:
  struct TextItem {
    std::string text;
    float x = 0, y = 0;
    float colour[4] = {1, 1, 1, 1};
    float scale = 1;
    // Quads with a corner outside the rectangle are dropped.
    bool clipped = false;
    RECT clip = {0, 0, 0, 0};
  };
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  static constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  static constexpr unsigned int HEADROOM = 1000;

  explicit CachedText(Font *font);
  ~CachedText();
  CachedText(const CachedText &) = delete;
  CachedText &operator=(const CachedText &) = delete;

  // The text's width in pixels; with a clip rectangle only the glyphs wholly inside it are drawn.
  int AddText(const std::string &text, const D3DXVECTOR2 &position, const float colour[4], float scale,
              const RECT *clip = nullptr);
  void AddAlignedText(const std::string &text, const D3DXVECTOR2 &position, const D3DXVECTOR2 &alignment,
                      const float colour[4], float scale);
  float MeasureText(const std::string &text, float scale) const;
  void Draw();
  // The frame's flush of a font's batch: lays the queue out when needed and draws it.
  void Build() { Draw(); }
  void Clear();

  std::vector<TextItem> m_Items;
  ManagedVertexBufferPtr m_VertexBuffer;
  ManagedIndexBufferPtr m_IndexBuffer;
  IDirect3DDevice9 *m_Device = nullptr;
  CRenderDevice *m_RenderDevice = nullptr;
  unsigned int m_CharCapacity = 0;
  unsigned int m_VertexCapacity = 0;
  unsigned int m_IndexCapacity = 0;
  Font *m_Font = nullptr;
  unsigned int m_CharCount = 0;
  bool m_Built = false;
  unsigned int m_QuadCount = 0;
  RECT m_ClipRect = {0, 0, 0, 0};
  bool m_LinearFilter = true;

private:
  void MakeBuffers(unsigned int characters);
  void BuildQuads();
};
