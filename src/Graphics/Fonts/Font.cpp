/*
 * Loads a binary font into a table of 256 glyphs indexed by byte, plus one texture, and offers
 * text and rectangle drawing on top of it. The file, resource and storage loaders only fetch
 * bytes; LoadFromMemory checks and decodes them. DrawText and DrawTextClipped queue into m_Text,
 * whereas DrawRect draws at once. Characters stored as 16-bit units reach the byte table through
 * the process-wide code page, so that page must be set before a font is loaded. The class also
 * holds the list of objects that can be picked, whose order gives the selection index its meaning.
 */
#include "Engine/Graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <windows.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/MainStorage.h"

namespace {

// The data is a header, the glyph records, the kerning records and then the image, without gaps. A
// glyph record holds its character in the first 4 bytes and seven 4-byte values after it, 32 in
// all; a kerning record is two 2-byte characters and a 4-byte amount.
constexpr unsigned int kHeaderSize = 32;
constexpr unsigned int kGlyphRecordSize = 32;
constexpr unsigned int kKerningRecordSize = 8;

// Reads little-endian and byte by byte, so p needs no alignment: the bytes 44, 1, 0, 0 give 44 +
// 256 = 300.
int32_t ReadInt(const uint8_t *p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
uint32_t ReadUInt(const uint8_t *p) { return static_cast<uint32_t>(ReadInt(p)); }
uint16_t ReadUnit(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A multi-byte ANSI page has no one-byte form for most letters; the fonts then use the Western page.
UINT g_CodePage = GetACP() == CP_UTF8 ? 1252 : GetACP();

// Screen-space vertex; the field order has to match kRectFvf below.
struct RectVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
constexpr DWORD kRectFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

}  // namespace

Font::~Font() { Release(); }

// The result of the load is not kept: if it fails, callers still get a font, with an empty table
// that measures 0. The instance is never destroyed, so objects that unregister late still find it.
Font *Font::Instance() {
  static Font *instance = nullptr;
  if (!instance) {
    auto *font = new Font();
    font->LoadFromStorage("NewFont.fnt");
    instance = font;
  }
  return instance;
}

void Font::AddObjectInformation(CObjectInformation *information) { m_ObjectInfos.push_back(information); }

void Font::RemoveObjectInformation(CObjectInformation *information) {
  const auto found = std::find(m_ObjectInfos.begin(), m_ObjectInfos.end(), information);
  if (found == m_ObjectInfos.end()) return;
  // Must come before the erase, while the index still describes the list: with entry 5 selected,
  // removing entry 2 moves the selection to 4.
  ForgetObjectInformation(information, static_cast<std::size_t>(found - m_ObjectInfos.begin()));
  m_ObjectInfos.erase(found);
}

unsigned int Font::GetCodePage() { return g_CodePage; }

// Takes effect on later conversions only; glyphs already loaded keep the bytes they were mapped to
// until the font is loaded again.
void Font::SetCodePage(unsigned int codePage) { g_CodePage = codePage; }

// Maps a UTF-16 unit to its byte in the current code page, or -1 if it has none. On page 1252 the
// euro sign gives 128, while a Chinese character would need the default character and gives -1.
int Font::CharacterByte(unsigned short unit) {
  if (unit < 0x80) return unit;
  const wchar_t wide = unit;
  char out = 0;
  BOOL usedDefault = FALSE;
  const UINT page = g_CodePage;
  // WideCharToMultiByte rejects a used-default pointer for UTF-8, hence the null. A unit from 0x80
  // up needs at least two bytes there, which do not fit, so the call writes nothing and the result
  // is -1.
  const int written = WideCharToMultiByte(page, 0, &wide, 1, &out, 1, nullptr, page == CP_UTF8 ? nullptr : &usedDefault);
  if (written != 1 || usedDefault) return -1;
  return static_cast<unsigned char>(out);
}

// Takes red, green, blue, alpha and packs them as ARGB. Channels are clamped to 0..1 and rounded,
// with NaN becoming 0: (1, 0.5, 0, 1) gives 0xFFFF8000.
D3DCOLOR Font::PackColour(const float colour[4]) {
  auto channel = [](float c) -> DWORD {
    if (c >= 1.0f) return 255;
    if (c > 0.0f) return static_cast<DWORD>(c * 255.0f + 0.5f);
    return 0;
  };
  return channel(colour[3]) << 24 | channel(colour[0]) << 16 | channel(colour[1]) << 8 | channel(colour[2]);
}

// Members change only after the checks have passed and the texture exists, so a rejected load
// leaves the current font as it was.
bool Font::LoadFromMemory(const void *data, unsigned int size) {
  if (!data || size < kHeaderSize) return false;
  const auto *bytes = static_cast<const uint8_t *>(data);
  if (std::memcmp(bytes, "fnt0", 4) != 0) return false;
  const uint8_t version = bytes[4];
  if (version != '0' && version != '1') return false;
  const int32_t lineHeight = ReadInt(bytes + 8);
  const int32_t pageWidth = ReadInt(bytes + 12);
  const int32_t pageHeight = ReadInt(bytes + 16);
  const uint32_t imageSize = ReadUInt(bytes + 20);
  const uint32_t glyphCount = ReadUInt(bytes + 24);
  const uint32_t kerningCount = ReadUInt(bytes + 28);
  // The file is outside input: every count must fit the bytes that are there before anything is read.
  const uint64_t needed = uint64_t{kHeaderSize} + uint64_t{glyphCount} * kGlyphRecordSize +
                          uint64_t{kerningCount} * kKerningRecordSize + imageSize;
  // The sum is 64-bit because 32 bits could wrap: 134217728 glyphs of 32 bytes would come to 0 and
  // pass. Page sizes of zero are refused since they divide the coordinates below.
  if (needed > size || pageWidth <= 0 || pageHeight <= 0 || imageSize == 0) return false;

  const uint8_t *glyphRecords = bytes + kHeaderSize;
  const uint8_t *kerningRecords = glyphRecords + size_t{glyphCount} * kGlyphRecordSize;
  const uint8_t *image = kerningRecords + size_t{kerningCount} * kKerningRecordSize;

  IDirect3DTexture9 *texture = nullptr;
  CRenderDevice *rd = CRenderDevice::Instance();
  // The image is a complete picture file that D3DX decodes. It keeps its own size instead of
  // growing to a power of two, and gets one mip level; the managed pool lets it survive a device
  // reset.
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(rd->m_Device, image, imageSize, D3DX_DEFAULT_NONPOW2,
                                                 D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                 D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, D3DX_FILTER_BOX, 0,
                                                 nullptr, nullptr, &texture)) ||
      !texture) {
    return false;
  }

  m_LineHeight = lineHeight;
  m_Glyphs.resize(256);
  const float w = static_cast<float>(pageWidth);
  const float h = static_cast<float>(pageHeight);
  for (uint32_t i = 0; i < glyphCount; ++i) {
    const uint8_t *record = glyphRecords + size_t{i} * kGlyphRecordSize;
    // Version 0 stores the byte itself, version 1 a UTF-16 unit. Units without a byte in the code
    // page are skipped, as the table has no place for them.
    const int character = version == '0' ? record[0] : CharacterByte(ReadUnit(record));
    if (character < 0) continue;
    int32_t values[7];
    for (int v = 0; v < 7; ++v) values[v] = ReadInt(record + 4 + 4 * v);
    Glyph &glyph = m_Glyphs[static_cast<size_t>(character)];
    // The values are x offset, y offset, x, y, width, height and advance, in pixels. On a page 256
    // wide, x = 64 and width 16 give u = 0.25 and du = 0.0625. The corners go clockwise from the
    // top left, the order in which CachedText copies them.
    const float u = static_cast<float>(values[2]) / w, tv = static_cast<float>(values[3]) / h;
    const float du = static_cast<float>(values[4]) / w, dv = static_cast<float>(values[5]) / h;
    glyph.corners[0] = D3DXVECTOR2(u, tv);
    glyph.corners[1] = D3DXVECTOR2(u + du, tv);
    glyph.corners[2] = D3DXVECTOR2(u + du, tv + dv);
    glyph.corners[3] = D3DXVECTOR2(u, tv + dv);
    glyph.width = static_cast<float>(values[4]);
    glyph.height = static_cast<float>(values[5]);
    glyph.texWidth = du;
    glyph.texHeight = dv;
    glyph.xOffset = static_cast<float>(values[0]);
    glyph.yOffset = static_cast<float>(values[1]);
    glyph.advance = static_cast<float>(values[6]);
    glyph.present = true;
  }

  for (uint32_t i = 0; i < kerningCount; ++i) {
    const uint8_t *record = kerningRecords + size_t{i} * kKerningRecordSize;
    KerningPair pair{ReadUnit(record), ReadUnit(record + 2), ReadInt(record + 4)};
    m_Kerning.push_back(pair);
    const int first = CharacterByte(pair.first), second = CharacterByte(pair.second);
    if (first < 0 || second < 0) continue;
    // Stored under the first character and keyed by the second, as text layout looks it up; a
    // repeated pair replaces the earlier amount.
    m_Glyphs[static_cast<size_t>(first)].kerning[second] = pair.amount;
  }

  // The old texture is given up only now that its replacement exists, and the new one's size is
  // added to both memory totals.
  rd->ReleaseCountedTexture(m_Texture);
  m_Texture = texture;
  const auto textureBytes = static_cast<int32_t>(CRenderDevice::GetTextureMemorySize(texture));
  rd->m_TotalMemory += textureBytes;
  rd->m_LoadedTextureMemory += textureBytes;
  return true;
}

bool Font::LoadFromFile(const char *path) {
  if (!path) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  // An empty file ends up here with size 0 and is turned down by the header check.
  return LoadFromMemory(data.data(), static_cast<unsigned int>(data.size()));
}

bool Font::LoadFromResource(const char *name) {
  HRSRC resource = FindResourceA(nullptr, name, RT_RCDATA);
  if (!resource) return false;
  HGLOBAL handle = LoadResource(nullptr, resource);
  const void *data = handle ? LockResource(handle) : nullptr;
  if (!data) return false;
  return LoadFromMemory(data, SizeofResource(nullptr, resource));
}

bool Font::LoadFromStorage(const char *name) {
  if (!name) return false;
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage->Open(name);
  if (!file) return false;
  const unsigned int size = file->GetSize();
  const void *data = file->GetData(size);
  const bool loaded = data && LoadFromMemory(data, size);
  // Reached whether or not the load worked, so the data is released and the file closed on both
  // paths; the decoded font keeps no pointer into the data.
  file->ReleaseData();
  storage->Close(file);
  return loaded;
}

// Only queues the text and returns its measured width in pixels; nothing appears until m_Text is
// drawn.
int Font::DrawText(const std::string &text, const D3DXVECTOR2 &position, const float colour[4], float scale) {
  return m_Text.AddText(text, position, colour, scale);
}

int Font::DrawTextClipped(const std::string &text, const D3DXVECTOR2 &position, const float colour[4], float scale,
                          const RECT &clip) {
  return m_Text.AddText(text, position, colour, scale, &clip);
}

// The empty glyph table makes later measuring return 0 and layout build no quads.
void Font::Release() {
  CRenderDevice::Instance()->ReleaseCountedTexture(m_Texture);
  m_Glyphs.clear();
  m_Kerning.clear();
}

void Font::DrawRect(int left, int top, int right, int bottom, const float colour[4]) {
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DDevice9 *device = rd->m_Device;
  if (!device) return;
  // Shared by every caller for the rest of the process.
  static ManagedVertexBufferPtr vertices;
  static ManagedIndexBufferPtr indices;
  if (!vertices) {
    vertices = CVertexBufferManager::Instance()->CreateBuffer(4 * sizeof(RectVertex), kRectFvf,
                                                              D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
                                                              false, "Font::DrawRect");
    indices = CIndexBufferManager::Instance()->CreateBuffer(6 * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                            D3DPOOL_DEFAULT, false, "Font::DrawRect");
    if (WORD *out = reinterpret_cast<WORD *>(indices->Lock(true))) {
      // The corners below are top left, top right, bottom left, bottom right, so the triangles are
      // 0,1,2 and 1,3,2. The indices never change and are written once, when the buffers are made.
      const WORD order[6] = {0, 1, 2, 1, 3, 2};
      std::memcpy(out, order, sizeof(order));
    }
  }
  auto *out = reinterpret_cast<RectVertex *>(vertices->Lock(true));
  if (!out) return;
  const D3DCOLOR packed = PackColour(colour);
  const float l = static_cast<float>(left), t = static_cast<float>(top);
  const float r = static_cast<float>(right), b = static_cast<float>(bottom);
  out[0] = {l, t, 0, 1, packed};
  out[1] = {r, t, 0, 1, packed};
  out[2] = {l, b, 0, 1, packed};
  out[3] = {r, b, 0, 1, packed};
  vertices->Update();
  indices->Update();

  rd->PushStates();
  device->SetStreamSource(0, vertices->GetBuffer(), vertices->GetOffset(), sizeof(RectVertex));
  device->SetIndices(indices->GetBuffer());
  device->SetVertexShader(nullptr);
  device->SetFVF(kRectFvf);
  // With no texture and the diffuse colour selected in stage 0, the rectangle is filled with the
  // packed colour alone.
  for (DWORD stage = 0; stage < 3; ++stage) device->SetTexture(stage, nullptr);
  rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (DWORD stage = 1; stage < 3; ++stage) {
    rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  rd->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Without depth test and depth writes the rectangle covers what was drawn before it and does not
  // hide what comes later.
  rd->SetRenderState(D3DRS_ZENABLE, 0);
  rd->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  rd->SetRenderState(D3DRS_FOGENABLE, 0);
  rd->SetRenderState(D3DRS_COLORVERTEX, 1);
  const UINT baseVertex = 0;
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, 4, indices->GetOffset() / indices->GetElementSize(),
                               2);
  rd->PopStates();
}

// After a failed load the old glyphs stay in use. Quads already built in m_Text keep their old
// layout until it is cleared.
bool Font::ReloadFont() {
  const bool loaded = LoadFromStorage("NewFont.fnt");
  m_Text.m_Font = this;
  return loaded;
}
