/*
 * Draws single strings at once from a font described by a text file and a texture. The loaders
 * create the buffers, replace the texture and let ParseFnt fill the 256 glyphs and the metrics;
 * DrawText then lays out one quad per byte, rewriting the same vertex buffer on each call. Reserve
 * enlarges the buffers for longer text and makes them again after a Release. Every creation has to
 * be followed by FillBuffers, because DrawText writes neither the indices nor all vertex fields.
 * SetHeight works against the base line value, so it needs a loaded description to change the
 * scale.
 */
#include "Engine/Graphics/TextFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include <d3dx9.h>
#include <windows.h>

#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

namespace {

D3DCOLOR Pack(const float c[4]) { return Font::PackColour(c); }

// Pixel values drawn on screen are unsigned: a negative result stops at 0.
unsigned int ToUnsigned(float value) {
  // Written as a negation so that NaN gives 0 as well.
  if (!(value > 0)) return 0;
  // As a float this constant rounds to 4294967296, so any value that passes is below 2^32 and the
  // conversion is defined.
  if (value >= 4294967295.0f) return 4294967295u;
  return static_cast<unsigned int>(value);
}

}  // namespace

TextFont::TextFont() = default;

TextFont::~TextFont() { Release(); }

// The sizes come from maxVertices and maxIndices, which must be set beforehand. The result is
// always 0; whether buffers exist is seen from the pointers.
HRESULT TextFont::CreateBuffers() {
  vertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(maxVertices * sizeof(Vertex), FVF,
                                                                D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                                D3DPOOL_DEFAULT, false, "Font");
  indexBuffer = CIndexBufferManager::Instance()->CreateBuffer(maxIndices * sizeof(WORD), D3DFMT_INDEX16,
                                                              D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "Font");
  return 0;
}

void TextFont::FillBuffers() {
  if (auto *vertices = vertexBuffer ? reinterpret_cast<Vertex *>(vertexBuffer->Lock(true)) : nullptr) {
    // DrawText sets position, colour and texture coordinates only, so the 0 and 1 in the third and
    // fourth fields come from here.
    const Vertex blank{0, 0, 0, 1, Pack(textColor), 0, 0};
    std::fill(vertices, vertices + maxVertices, blank);
  }
  if (auto *indices = indexBuffer ? reinterpret_cast<WORD *>(indexBuffer->Lock(true)) : nullptr) {
    for (unsigned int q = 0; q < maxQuads; ++q) {
      const auto first = static_cast<WORD>(4 * q);
      WORD *out = indices + 6 * q;
      // Corners are top left, top right, bottom left, bottom right, the order DrawText writes.
      // Quad 1 gets the indices 4,5,6 and 5,7,6.
      out[0] = first;
      out[1] = static_cast<WORD>(first + 1);
      out[2] = static_cast<WORD>(first + 2);
      out[3] = static_cast<WORD>(first + 1);
      out[4] = static_cast<WORD>(first + 3);
      out[5] = static_cast<WORD>(first + 2);
    }
  }
}

// Makes room for the given number of quads and returns false if that fails. Growth at least
// doubles: from 100, a request for 150 gives 200 and one for 500 gives 500, up to 16,384. Callers
// cap their request at that limit.
bool TextFont::Reserve(unsigned int quads) {
  if (quads <= maxQuads && vertexBuffer && indexBuffer) return true;
  // 16-bit indices reach 16,384 quads.
  constexpr unsigned int limit = 65536 / 4;
  // Grown only for longer text; after a Release the buffers are made again at their size.
  const unsigned int wanted = quads <= maxQuads ? maxQuads : std::min(std::max(quads, 2 * maxQuads), limit);
  // CreateBuffers reads its sizes from the members, so they change before the call; the old ones
  // are kept to go back to.
  const unsigned int oldQuads = maxQuads, oldVertices = maxVertices, oldIndices = maxIndices;
  maxQuads = wanted;
  maxVertices = wanted * 4;
  maxIndices = wanted * 6;
  try {
    CreateBuffers();
  } catch (const std::bad_alloc &) {
    maxQuads = oldQuads;
    maxVertices = oldVertices;
    maxIndices = oldIndices;
    // The first buffer may have been made at the new size before the second failed. Dropping both
    // makes the next Reserve start over at the restored size.
    vertexBuffer.reset();
    indexBuffer.reset();
    return false;
  }
  FillBuffers();
  return vertexBuffer && indexBuffer;
}

// Has to run right after a texture is assigned, so that the memory totals include it.
void TextFont::CountTexture() {
  if (!texture) return;
  CRenderDevice *rd = CRenderDevice::Instance();
  const auto bytes = static_cast<int32_t>(CRenderDevice::GetTextureMemorySize(texture));
  rd->m_TotalMemory += bytes;
  rd->m_LoadedTextureMemory += bytes;
}

// Reads the texture from baseName.tga and the description from baseName.fnt. The texture is
// replaced first, so an error in the description returns E_FAIL with the new texture already in
// place.
HRESULT TextFont::LoadFromFile(IDirect3DDevice9 *dev, const char *baseName) {
  device = dev;
  CreateBuffers();
  const std::string name = baseName ? baseName : "";
  IDirect3DTexture9 *loaded = nullptr;
  const HRESULT hr = D3DXCreateTextureFromFileExA(device, (name + ".tga").c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &loaded);
  if (FAILED(hr)) return hr;
  CRenderDevice::Instance()->ReleaseCountedTexture(texture);
  texture = loaded;
  CountTexture();
  std::ifstream in(name + ".fnt", std::ios::binary);
  if (!in) return E_FAIL;
  std::string error;
  const bool parsed = ParseFnt(in, &error);
  // Comes before the result is examined, so the buffers are filled even if the description was
  // rejected.
  FillBuffers();
  if (!parsed) {
    CLog::Print("FAILED to load font %s.fnt: %s\n", name.c_str(), error.c_str());
    return E_FAIL;
  }
  return 0;
}

HRESULT TextFont::LoadFromResource(IDirect3DDevice9 *dev, int fontId, int textureId) {
  device = dev;
  CreateBuffers();
  IDirect3DTexture9 *loaded = nullptr;
  const HRESULT hr = D3DXCreateTextureFromResourceExA(device, nullptr, MAKEINTRESOURCEA(textureId), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &loaded);
  if (FAILED(hr)) return hr;
  CRenderDevice::Instance()->ReleaseCountedTexture(texture);
  texture = loaded;
  CountTexture();
  HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(fontId), RT_RCDATA);
  HGLOBAL handle = resource ? LoadResource(nullptr, resource) : nullptr;
  const char *data = handle ? static_cast<const char *>(LockResource(handle)) : nullptr;
  if (!data) return E_FAIL;
  // A resource has no guaranteed terminator, so the length is given explicitly. The stream works
  // on a copy, independent of the resource.
  std::istringstream in(std::string(data, SizeofResource(nullptr, resource)));
  std::string error;
  const bool parsed = ParseFnt(in, &error);
  FreeResource(handle);
  FillBuffers();
  if (!parsed) {
    CLog::Print("FAILED to load font resource #%d: %s\n", fontId, error.c_str());
    return E_FAIL;
  }
  return 0;
}

// Handles "common" and "char" lines and ignores the rest. Returns true when the whole text was
// read and gave usable page sizes and at least one glyph; otherwise error says why. Glyphs read
// before a failure stay stored.
bool TextFont::ParseFnt(std::istream &in, std::string *error) {
  char line[1024];
  unsigned int number = 0;
  bool glyphRead = false;
  bool commonRead = false;
  // A line longer than the buffer fails the read, which ends the description.
  while (in.getline(line, sizeof line)) {
    ++number;
    if (std::strncmp(line, "char", 4) == 0) {
      int id, x, y, w, h, xOffset, yOffset, xAdvance, page;
      // All nine fields must match. A "chars count=" line also starts with "char" but matches
      // none, so it is passed over here.
      if (std::sscanf(line, "char id=%i x=%i y=%i width=%i height=%i xoffset=%i yoffset=%i xadvance=%i page=%i", &id,
                      &x, &y, &w, &h, &xOffset, &yOffset, &xAdvance, &page) != 9) {
        continue;
      }
      // Texture coordinates need the page size of a "common" line first.
      if (id < 0 || id > 255 || scaleW == 0 || scaleH == 0) continue;
      Glyph &g = glyphs[id];
      // Pixels become fractions of the page: x = 32 and width 16 on a page 256 wide give u = 0.125
      // and du = 0.0625.
      g.u = static_cast<float>(x) / static_cast<float>(scaleW);
      g.v = static_cast<float>(y) / static_cast<float>(scaleH);
      g.du = static_cast<float>(w) / static_cast<float>(scaleW);
      g.dv = static_cast<float>(h) / static_cast<float>(scaleH);
      g.width = static_cast<float>(w);
      g.height = static_cast<float>(h);
      g.xOffset = static_cast<float>(xOffset);
      g.yOffset = static_cast<float>(yOffset - TOP_MARGIN);
      g.xAdvance = static_cast<float>(xAdvance);
      glyphRead = true;
    } else if (std::strncmp(line, "comm", 4) == 0) {
      unsigned int lh, b, w, h;
      int pages;
      if (std::sscanf(line, "common lineHeight=%u base=%u scaleW=%u scaleH=%u pages=%i", &lh, &b, &w, &h, &pages) !=
          5) {
        continue;
      }
      lineHeight = lh;
      // Both operands are unsigned, so a base below the margin would wrap to a huge value; it
      // becomes 0 instead, which SetHeight treats as no metrics.
      base = b > BASE_MARGIN ? b - BASE_MARGIN : 0;
      scaleW = w;
      scaleH = h;
      height = static_cast<float>(base);
      commonRead = true;
    }
  }
  std::string reason;
  // The loop also ends on an overlong line, which fails the read without reaching the end of the
  // text. That line was not counted, hence number + 1.
  if (!in.eof()) {
    reason = "line " + std::to_string(number + 1) + " is longer than " + std::to_string(sizeof line - 1) +
             " characters; the description is not read past it";
  } else if (!commonRead) {
    reason = "no \"common\" line with lineHeight, base, scaleW, scaleH and pages";
  } else if (scaleW == 0 || scaleH == 0) {
    reason = "the \"common\" line gives scaleW=" + std::to_string(scaleW) + " scaleH=" + std::to_string(scaleH);
  } else if (!glyphRead) {
    reason = "no \"char\" line gives a glyph";
  }
  if (error) *error = reason;
  return reason.empty();
}

// The maximum sizes stay, and Reserve uses them to make the buffers again. Cleared glyphs have no
// width and no advance.
void TextFont::Release() {
  CRenderDevice::Instance()->ReleaseCountedTexture(texture);
  std::fill(std::begin(glyphs), std::end(glyphs), Glyph{});
  vertexBuffer.reset();
  indexBuffer.reset();
}

void TextFont::SetTextColor(float r, float g, float b, float a) {
  textColor[0] = r;
  textColor[1] = g;
  textColor[2] = b;
  textColor[3] = a;
}

// Splits an ARGB value into red, green, blue, alpha, with f being 1/255: 0x80FF0000 gives red 1
// and alpha of about 0.502.
void TextFont::SetBackgroundColor(D3DCOLOR colour) {
  constexpr float f = 0.003921569f;
  backgroundColor[0] = static_cast<float>((colour >> 16) & 0xFF) * f;
  backgroundColor[1] = static_cast<float>((colour >> 8) & 0xFF) * f;
  backgroundColor[2] = static_cast<float>(colour & 0xFF) * f;
  backgroundColor[3] = static_cast<float>((colour >> 24) & 0xFF) * f;
}

// With a base of 24, a height of 12 gives a scale of 0.5.
void TextFont::SetHeight(float h) {
  height = h;
  // Without metrics there is nothing to scale against.
  if (base != 0) scale = h / static_cast<float>(base);
}

// Advances are summed unscaled and the scale is applied once at the end, dropping the fraction: a
// sum of 7 at scale 1.5 gives 10. A sum that turns negative stops at 0.
unsigned int TextFont::GetTextWidth(const std::string &text) const {
  unsigned int width = 0;
  for (const char c : text) width = ToUnsigned(static_cast<float>(width) + glyphs[static_cast<unsigned char>(c)].xAdvance);
  return ToUnsigned(static_cast<float>(width) * scale);
}

void TextFont::DrawText(unsigned int x, unsigned int y, const std::string &text) {
  if (backgroundColor[3] > 0.000001f) {
    const unsigned int width = GetTextWidth(text);
    // The box extends 2 pixels to each side and 1 above and below: x = 10, y = 20, width 50 and
    // height 16 give 8, 19 to 62, 37. It is drawn at once, so the text lands on top, and even
    // empty text gets a box 4 pixels wide.
    Font::DrawRect(static_cast<int>(x) - 2, static_cast<int>(y) - 1, static_cast<int>(x + width + 2),
                   static_cast<int>(ToUnsigned(static_cast<float>(y) + height + 1)), backgroundColor);
  }
  if (text.empty()) return;
  // Text beyond what 16-bit indices reach is cut.
  if (!Reserve(static_cast<unsigned int>(std::min<std::size_t>(text.size(), 65536 / 4)))) return;
  auto *vertices = reinterpret_cast<Vertex *>(vertexBuffer->Lock(true));
  if (!vertices) return;
  const unsigned int quads = static_cast<unsigned int>(std::min<std::size_t>(text.size(), maxQuads));
  const D3DCOLOR colour = Pack(textColor);
  const float s = scale;
  float pen = static_cast<float>(x);
  const float top = static_cast<float>(y);
  for (unsigned int i = 0; i < quads; ++i) {
    const Glyph &g = glyphs[static_cast<unsigned char>(text[i])];
    Vertex *v = vertices + 4 * i;
    // Offsets and sizes scale, the pen is already in screen pixels: pen 100, xOffset 2, width 8
    // and scale 1.5 give 103 to 115.
    const float left = pen + g.xOffset * s, right = pen + (g.xOffset + g.width) * s;
    const float upper = top + g.yOffset * s, lower = top + (g.yOffset + g.height) * s;
    auto put = [colour](Vertex &out, float px, float py, float u, float tv) {
      out.x = px;
      out.y = py;
      out.colour = colour;
      out.u = u;
      out.v = tv;
    };
    put(v[0], left, upper, g.u, g.v);
    put(v[1], right, upper, g.u + g.du, g.v);
    put(v[2], left, lower, g.u, g.v + g.dv);
    put(v[3], right, lower, g.u + g.du, g.v + g.dv);
    pen += g.xAdvance * s;
  }
  vertexBuffer->SetUsedSize(quads * 4 * sizeof(Vertex));

  CRenderDevice *rd = CRenderDevice::Instance();
  // Drawing uses the render device's current device, not the one passed to a loader.
  IDirect3DDevice9 *target = rd->m_Device;
  if (!target) return;
  vertexBuffer->Update();
  indexBuffer->Update();
  // Last exit before PushStates; leaving after it would skip the matching PopStates.
  if (!vertexBuffer->GetBuffer() || !indexBuffer->GetBuffer()) return;
  rd->PushStates();
  target->SetStreamSource(0, vertexBuffer->GetBuffer(), vertexBuffer->GetOffset(), sizeof(Vertex));
  target->SetIndices(indexBuffer->GetBuffer());
  target->SetVertexShader(nullptr);
  target->SetFVF(FVF);
  target->SetTexture(0, texture);
  target->SetTexture(1, nullptr);
  target->SetTexture(2, nullptr);
  rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  for (DWORD stage = 1; stage < 3; ++stage) {
    rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  // Fully transparent texels fail the test and write nothing; the others are blended.
  rd->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  rd->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  rd->SetRenderState(D3DRS_ALPHAREF, 0);
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  rd->SetRenderState(D3DRS_ZENABLE, 0);
  rd->SetRenderState(D3DRS_FOGENABLE, 0);
  rd->SetRenderState(D3DRS_COLORVERTEX, 1);
  target->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, quads * 4,
                               indexBuffer->GetOffset() / indexBuffer->GetElementSize(), quads * 2);
  rd->PopStates();
}

// fx and fy are the parts of the width and height that lie before the point: x = 200, width 80 and
// fx = 0.5 start at 160. A start left of or above the screen becomes 0.
void TextFont::DrawTextAligned(unsigned int x, unsigned int y, float fx, float fy, const std::string &text) {
  const float width = static_cast<float>(GetTextWidth(text));
  DrawText(ToUnsigned(static_cast<float>(x) - width * fx), ToUnsigned(static_cast<float>(y) - height * fy), text);
}
