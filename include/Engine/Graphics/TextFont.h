// Single-line screen text with a bitmap font described in the BMFont text format ("common" and "char"
// lines) and a glyph texture, drawn with pre-transformed vertices.
#pragma once

#include <istream>
#include <string>

#include <d3d9.h>

#include "Engine/Graphics/BufferManager.h"

class TextFont {
public:
  struct Glyph {
    float u = 0, v = 0, du = 0, dv = 0;
    float width = 0, height = 0;
    float xOffset = 0, yOffset = 0, xAdvance = 0;
  };
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  static constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  // The description's base includes a margin of 6 pixels and glyph tops one of 7.
  static constexpr unsigned int BASE_MARGIN = 6;
  static constexpr int TOP_MARGIN = 7;

  TextFont();
  ~TextFont();
  TextFont(const TextFont &) = delete;
  TextFont &operator=(const TextFont &) = delete;

  // The texture from baseName + ".tga", the description from baseName + ".fnt". A description that gives
  // no usable font is logged and gives E_FAIL.
  HRESULT LoadFromFile(IDirect3DDevice9 *device, const char *baseName);
  // The texture and the description (RT_RCDATA) from the program's resources.
  HRESULT LoadFromResource(IDirect3DDevice9 *device, int fontId, int textureId);
  // Reads the description; false, with the reason in error, when it gives no usable font: a line too long to
  // read (nothing after it is read), no "common" line or a page size of 0, or no glyph.
  bool ParseFnt(std::istream &in, std::string *error = nullptr);
  HRESULT CreateBuffers();
  void FillBuffers();
  void Release();

  void SetTextColor(float r, float g, float b, float a);
  void SetBackgroundColor(D3DCOLOR colour);
  void SetHeight(float height);
  unsigned int GetTextWidth(const std::string &text) const;
  void DrawText(unsigned int x, unsigned int y, const std::string &text);
  void DrawTextAligned(unsigned int x, unsigned int y, float fx, float fy, const std::string &text);

  float textColor[4] = {1, 1, 1, 1};
  float backgroundColor[4] = {0, 0, 0, 0};
  float scale = 1.0f;
  unsigned int scaleW = 0;
  unsigned int scaleH = 0;
  unsigned int base = 0;
  unsigned int lineHeight = 0;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DTexture9 *texture = nullptr;
  unsigned int maxVertices = 800;
  unsigned int maxIndices = 1200;
  unsigned int maxQuads = 200;
  ManagedVertexBufferPtr vertexBuffer;
  ManagedIndexBufferPtr indexBuffer;
  Glyph glyphs[256];
  float height = 0;

private:
  void CountTexture();
  // Makes room for quads characters when the buffers hold fewer; false when they cannot.
  bool Reserve(unsigned int quads);
};
