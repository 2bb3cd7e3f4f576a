/*
 * Collects strings as items, turns them into textured quads, one per drawn character, and draws
 * them all in a single indexed call. AddText and AddAlignedText only store items and count bytes;
 * the first Draw sizes the buffers and lays out the quads, and later Draws reuse that result until
 * Clear resets it. Measuring and layout both read the font's glyph table through a kept pointer,
 * so the font must outlive its use here. MakeBuffers has to run before BuildQuads, which writes
 * into the buffer and stops at the capacity set there.
 */
#include "Engine/Graphics/CachedText.h"

#include <algorithm>
#include <cmath>

#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/RenderDevice.h"

// A null font is accepted: text then measures 0 and no quads are built. m_Device is a copy taken
// now, while Draw reads the device from m_RenderDevice again each time.
CachedText::CachedText(Font *font) : m_Font(font) {
  m_RenderDevice = CRenderDevice::Instance();
  m_Device = m_RenderDevice->m_Device;
}

// The buffer regions go back to their pools with the last reference.
CachedText::~CachedText() = default;

// Each character adds its advance plus the kerning towards the next byte, times the scale: advance
// 10, kerning -2 and scale 2 add 16. Bytes without a glyph add nothing, and a font whose table
// lacks the 256 entries a byte can index gives 0.
float CachedText::MeasureText(const std::string &text, float scale) const {
  if (!m_Font || m_Font->m_Glyphs.size() < 256) return 0;
  float width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Font::Glyph &glyph = m_Font->m_Glyphs[static_cast<unsigned char>(text[i])];
    if (!glyph.present) continue;
    int kerning = 0;
    if (i + 1 < text.size()) {
      const auto found = glyph.kerning.find(static_cast<unsigned char>(text[i + 1]));
      if (found != glyph.kerning.end()) kerning = found->second;
    }
    width += (static_cast<float>(kerning) + glyph.advance) * scale;
  }
  return width;
}

int CachedText::AddText(const std::string &text, const D3DXVECTOR2 &position, const float colour[4], float scale,
                        const RECT *clip) {
  TextItem item;
  item.text = text;
  // The half pixel maps texels to pixels exactly.
  item.x = std::floor(position.x) + 0.5f;
  item.y = std::floor(position.y) + 0.5f;
  for (int i = 0; i < 4; ++i) item.colour[i] = colour[i];
  item.scale = scale;
  if (clip) {
    item.clipped = true;
    item.clip = *clip;
  }
  m_Items.push_back(std::move(item));
  // Bytes are counted whether or not they have a glyph, so the count is an upper limit on the
  // quads and can size the buffers.
  m_CharCount += static_cast<unsigned int>(text.size());
  // A font's advances (or a scale) can make a width no int holds: it saturates instead.
  const float width = MeasureText(text, scale);
  // clamp lets NaN through, and converting NaN to int is undefined, so it has to be caught first.
  if (std::isnan(width)) return 0;
  return static_cast<int>(std::clamp(width, -2147483648.0f, 2147483520.0f));
}

void CachedText::AddAlignedText(const std::string &text, const D3DXVECTOR2 &position, const D3DXVECTOR2 &alignment,
                                const float colour[4], float scale) {
  const float width = MeasureText(text, scale);
  const float lineHeight = m_Font ? static_cast<float>(m_Font->m_LineHeight) : 0.0f;
  // An alignment of 0 keeps the position, 0.5 centres and 1 ends the text there: width 80 at x =
  // 200 with 0.5 starts at 160.
  const D3DXVECTOR2 shifted(position.x - width * alignment.x, position.y - lineHeight * scale * alignment.y);
  AddText(text, shifted, colour, scale);
}

// The buffers and their capacity stay, so refilling with text of similar length allocates nothing.
void CachedText::Clear() {
  m_Items.clear();
  m_CharCount = 0;
  m_Built = false;
}

void CachedText::MakeBuffers(unsigned int characters) {
  m_VertexBuffer.reset();
  m_IndexBuffer.reset();
  m_CharCapacity = characters;
  m_VertexCapacity = characters * 4;
  m_IndexCapacity = characters * 6;
  m_VertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(m_VertexCapacity * sizeof(Vertex), FVF,
                                                                  D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                                  D3DPOOL_DEFAULT, false, "CachedText");
  m_IndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(m_IndexCapacity * sizeof(WORD), D3DFMT_INDEX16,
                                                                D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                                                                "CachedText");
  if (auto *indices = reinterpret_cast<WORD *>(m_IndexBuffer->Lock(true))) {
    for (unsigned int q = 0; q < characters; ++q) {
      const auto base = static_cast<WORD>(4 * q);
      WORD *out = indices + 6 * q;
      // Corners run clockwise from the top left, giving triangles 0,1,2 and 2,3,0; for q = 1 they
      // are 4,5,6 and 6,7,4. BuildQuads must write its corners in this order.
      out[0] = base;
      out[1] = static_cast<WORD>(base + 1);
      out[2] = static_cast<WORD>(base + 2);
      out[3] = static_cast<WORD>(base + 2);
      out[4] = static_cast<WORD>(base + 3);
      out[5] = base;
    }
  }
}

void CachedText::BuildQuads() {
  m_QuadCount = 0;
  auto *out = m_VertexBuffer ? reinterpret_cast<Vertex *>(m_VertexBuffer->Lock(true)) : nullptr;
  if (!out || !m_Font || m_Font->m_Glyphs.size() < 256) return;
  for (const TextItem &item : m_Items) {
    const D3DCOLOR colour = Font::PackColour(item.colour);
    const float scale = item.scale;
    float pen = 0;
    const Font::Glyph *previous = nullptr;
    for (const char c : item.text) {
      const auto b = static_cast<unsigned char>(c);
      const Font::Glyph &glyph = m_Font->m_Glyphs[b];
      if (!glyph.present) continue;
      // Keeps the writes below inside the four vertices reserved per character.
      if (m_QuadCount >= m_CharCapacity) return;
      float kerning = 0;
      if (previous) {
        const auto found = previous->kerning.find(b);
        if (found != previous->kerning.end()) kerning = static_cast<float>(found->second);
      }
      // The pen is kept unscaled and relative to the item. With pen 10, xOffset 1, kerning -1,
      // scale 2 and item.x 100.5, the left edge is 120.5.
      const float left = (pen + glyph.xOffset + kerning) * scale + item.x;
      const float top = glyph.yOffset * scale + item.y;
      const float right = left + glyph.width * scale;
      const float bottom = top + glyph.height * scale;
      // The pen and the previous glyph move on before the clip test, so a clipped character still
      // takes its space and its neighbours keep their places.
      previous = &glyph;
      pen += kerning + glyph.advance;
      // Clipping drops whole characters: one that crosses an edge is left out, one that just
      // touches it stays.
      if (item.clipped && (left < static_cast<float>(item.clip.left) || right > static_cast<float>(item.clip.right) ||
                           top < static_cast<float>(item.clip.top) || bottom > static_cast<float>(item.clip.bottom))) {
        continue;
      }
      Vertex *v = out + 4 * m_QuadCount;
      v[0] = {left, top, 0, 1, colour, glyph.corners[0].x, glyph.corners[0].y};
      v[1] = {right, top, 0, 1, colour, glyph.corners[1].x, glyph.corners[1].y};
      v[2] = {right, bottom, 0, 1, colour, glyph.corners[2].x, glyph.corners[2].y};
      v[3] = {left, bottom, 0, 1, colour, glyph.corners[3].x, glyph.corners[3].y};
      ++m_QuadCount;
    }
  }
  m_VertexBuffer->SetUsedSize(m_QuadCount * 4 * sizeof(Vertex));
}

void CachedText::Draw() {
  if (m_Items.empty()) return;
  if (!m_Built) {
    // The headroom lets somewhat longer text reuse the buffers later instead of making new ones.
    if (!m_VertexBuffer || !m_IndexBuffer || m_CharCapacity < m_CharCount) MakeBuffers(m_CharCount + HEADROOM);
    BuildQuads();
    m_Built = true;
  }
  CRenderDevice *rd = m_RenderDevice;
  IDirect3DDevice9 *device = rd->m_Device;
  if (!device || m_QuadCount == 0) return;
  m_VertexBuffer->Update();
  m_IndexBuffer->Update();
  // The early returns all come before PushStates, so the push and the pop below stay paired.
  if (!m_VertexBuffer->GetBuffer() || !m_IndexBuffer->GetBuffer()) return;

  rd->PushStates();
  rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  rd->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  rd->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  const DWORD filter = m_LinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  rd->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  rd->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  rd->SetSamplerState(0, D3DSAMP_MIPFILTER, filter);
  for (DWORD stage = 1; stage < 3; ++stage) {
    rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  rd->SetRenderState(D3DRS_LIGHTING, 0);
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  rd->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  rd->SetRenderState(D3DRS_FOGENABLE, 0);
  rd->SetRenderState(D3DRS_COLORVERTEX, 1);
  rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  device->SetTexture(0, m_Font ? m_Font->m_Texture : nullptr);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
  device->SetStreamSource(0, m_VertexBuffer->GetBuffer(), m_VertexBuffer->GetOffset(), sizeof(Vertex));
  device->SetIndices(m_IndexBuffer->GetBuffer());
  device->SetFVF(FVF);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  // The index buffer's byte offset becomes a start index here: offset 240 with 2-byte indices
  // starts at 120. The vertex offset was already given to SetStreamSource, so the base vertex is
  // 0.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_QuadCount * 4,
                               m_IndexBuffer->GetOffset() / m_IndexBuffer->GetElementSize(), m_QuadCount * 2);
  rd->PopStates();
}
