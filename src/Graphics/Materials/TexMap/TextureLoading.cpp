/*
 * Turns image bytes into managed Direct3D textures and edits their pixels for the map kinds. The
 * format choosers go through CheckTextureFormat, which relies on the Direct3D object and display
 * mode cached in g_Check. CreateTextureFromMemory drops unwanted top levels of a DXT file with
 * CutDdsMipLevels, lets D3DX decode the rest, and records the result with the render device and
 * the resource manager. MakeAlphaFromGrey and CopyTextureColour then work on locked levels of
 * textures that already exist.
 */
#include "Engine/Graphics/TexMap/TextureLoading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <d3dx9.h>
#include <dxerr.h>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Graphics/TexelConversion.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr const char *kSourcePath = "src/Graphics/TexMap/TextureLoading.cpp";

// The Direct3D object and display format that the format checks ask.
struct FormatCheckState {
  IDirect3DDevice9 *device = nullptr;  // the device they were fetched from (not held)
  IDirect3D9 *d3d = nullptr;           // held
  D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
};
FormatCheckState g_Check;

void FetchFormatCheckState(IDirect3DDevice9 *device) {
  // Released before the reset below, which would lose the pointer and leak the reference.
  if (g_Check.d3d) g_Check.d3d->Release();
  g_Check = FormatCheckState();
  g_Check.device = device;
  if (!device || FAILED(device->GetDirect3D(&g_Check.d3d)) || !g_Check.d3d) {
    // With d3d null, the next EnsureFormatCheckState call tries the fetch again.
    g_Check.d3d = nullptr;
    return;
  }
  D3DDISPLAYMODE mode{};
  // If the mode cannot be read, the format stays D3DFMT_UNKNOWN and callers treat the display as
  // not 16-bit.
  if (SUCCEEDED(g_Check.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) g_Check.displayFormat = mode.Format;
}

// Fetched once; again when asked, and when the device belongs to another Direct3D object (the one held
// would describe adapters that are gone). The held reference keeps a new object from taking its address.
void EnsureFormatCheckState(IDirect3DDevice9 *device, bool refresh) {
  if (!refresh && g_Check.d3d && g_Check.device == device) {
    IDirect3D9 *current = nullptr;
    if (device && SUCCEEDED(device->GetDirect3D(&current)) && current) {
      // GetDirect3D added a reference that is not needed, as just the address is compared.
      current->Release();
      if (current == g_Check.d3d) return;
    }
  }
  FetchFormatCheckState(device);
}

void AddTextureMemory(UINT bytes) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->m_TotalMemory += static_cast<int32_t>(bytes);
  rd->m_LoadedTextureMemory += static_cast<int32_t>(bytes);
}

// Copying bytes avoids an unaligned read, since header fields are addressed by plain byte offsets.
uint32_t ReadU32(const uint8_t *p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void WriteU32(uint8_t *p, uint32_t value) { std::memcpy(p, &value, sizeof value); }

// Bytes of one DXT level: whole 4x4 blocks.
uint64_t DxtLevelBytes(uint64_t width, uint64_t height, bool dxt1) {
  // Partial blocks count as whole: 10x6 pixels take 3 * 2 = 6 blocks, which is 48 bytes for DXT1
  // and 96 for the others.
  const uint64_t blocks = std::max<uint64_t>(1, (width + 3) / 4) * std::max<uint64_t>(1, (height + 3) / 4);
  return blocks * (dxt1 ? 8u : 16u);
}

constexpr size_t kDdsHeaderSize = 128;  // magic and header
constexpr uint32_t kDdsCaps2CubeMap = 0x200;
constexpr uint32_t kDdsCaps2Volume = 0x200000;

}  // namespace

TextureMipLevels &GetTextureMipLevels() {
  // One shared instance; a change made through the reference applies to textures created
  // afterwards.
  static TextureMipLevels levels;
  return levels;
}

// Gives the bits per pixel, then the alpha, red, green and blue masks, then their shifts in the
// same order. Callers test bits against 0 to recognise a format that is not listed.
PixelFormatDescription GetPixelFormatDescription(D3DFORMAT format) {
  PixelFormatDescription d;
  switch (static_cast<DWORD>(format)) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      // X8R8G8B8 shares this entry, so its unused top byte is handled as if it were alpha.
      d = {32, 0xff000000u, 0xff0000u, 0xff00u, 0xffu, 24, 16, 8, 0};
      break;
    case D3DFMT_R5G6B5:
      // A zero alpha mask makes later alpha writes vanish without a special case.
      d = {16, 0, 0xf800u, 0x7e0u, 0x1fu, 0, 11, 5, 0};
      break;
    case D3DFMT_X1R5G5B5:
      d = {16, 0, 0x7c00u, 0x3e0u, 0x1fu, 0, 10, 5, 0};
      break;
    case D3DFMT_A4R4G4B4:
      d = {16, 0xf000u, 0xf00u, 0xf0u, 0xfu, 12, 8, 4, 0};
      break;
    case D3DFMT_A8:
      d = {8, 0xffu, 0, 0, 0, 0, 0, 0, 0};
      break;
    case D3DFMT_A8R3G3B2:
      d = {16, 0xff00u, 0xe0u, 0x1cu, 0x3u, 8, 5, 2, 0};
      break;
    default:
      break;
  }
  return d;
}

// Asks whether the default adapter can use the format for textures at the cached display mode.
// With refresh set, Direct3D object and mode are fetched again first, which also serves the calls
// that follow.
bool CheckTextureFormat(IDirect3DDevice9 *device, D3DFORMAT format, bool refresh) {
  EnsureFormatCheckState(device, refresh);
  // Without a Direct3D object every format is refused, so the choosers below end at
  // D3DFMT_UNKNOWN.
  if (!g_Check.d3d) return false;
  return SUCCEEDED(g_Check.d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_Check.displayFormat, 0,
                                                  D3DRTYPE_TEXTURE, format));
}

D3DFORMAT GetTextureCheckDisplayFormat(IDirect3DDevice9 *device) {
  EnsureFormatCheckState(device, false);
  return g_Check.displayFormat;
}

D3DFORMAT ChooseAlphaFormat(IDirect3DDevice9 *device) {
  const bool display16 = GetTextureCheckDisplayFormat(device) == D3DFMT_R5G6B5;
  // A 16-bit display tries the 16-bit formats first; other displays start with the full 32 bits.
  const D3DFORMAT on16[] = {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8};
  const D3DFORMAT other[] = {D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4};
  for (const D3DFORMAT format : display16 ? on16 : other)
    if (CheckTextureFormat(device, format)) return format;
  // D3DX reads this value as a request to take the format from the file.
  return D3DFMT_UNKNOWN;
}

D3DFORMAT ChooseOpaqueFormat(IDirect3DDevice9 *device) {
  if (GetTextureCheckDisplayFormat(device) == D3DFMT_R5G6B5) {
    // The 32-bit format is tried first even here, after fetching the display mode again; the
    // smaller formats are fallbacks.
    if (CheckTextureFormat(device, D3DFMT_X8R8G8B8, true)) return D3DFMT_X8R8G8B8;
    for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2})
      if (CheckTextureFormat(device, format)) return format;
    return D3DFMT_UNKNOWN;
  }
  for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2})
    if (CheckTextureFormat(device, format)) return format;
  return D3DFMT_UNKNOWN;
}

UINT ComputeSkipLevels(UINT recordWidth, UINT requestWidth) {
  // Guards the division below.
  if (requestWidth == 0) return 0;
  // Whole-number division: 1000 / 300 gives 3. An equal or larger request gives 1 or 0 and skips
  // nothing.
  const UINT ratio = recordWidth / requestWidth;
  if (ratio <= 1) return 0;
  // log2 of the ratio in single precision, whole levels only: a ratio of 3 drops one level.
  return static_cast<UINT>(std::log10(static_cast<float>(ratio)) * 3.321928f);
}

// Returns a copy of a DXT file without its largest levels, so that the decoder starts from a
// smaller image. An empty result means that the file should be used unchanged, which is also the
// answer for any input this cannot handle.
std::vector<uint8_t> CutDdsMipLevels(std::string_view data, UINT skipLevels) {
  // Nothing of the header is read before the file is known to hold all of it.
  if (skipLevels == 0 || data.size() < kDdsHeaderSize || data.compare(0, 4, "DDS ") != 0) return {};
  const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
  // Offset 84 holds the four-character format code. Uncompressed files are left alone because the
  // size formula below counts DXT blocks.
  if (std::memcmp(bytes + 84, "DXT", 3) != 0) return {};
  // The levels of a cube or volume file are not stored top level first.
  if (ReadU32(bytes + 112) & (kDdsCaps2CubeMap | kDdsCaps2Volume)) return {};
  // The digit after DXT: type 1 has 8-byte blocks, the others 16.
  const bool dxt1 = bytes[87] == '1';
  uint64_t height = ReadU32(bytes + 12);
  uint64_t width = ReadU32(bytes + 16);
  uint32_t mipCount = ReadU32(bytes + 28);
  if (width == 0 || height == 0) return {};

  const uint64_t available = data.size() - kDdsHeaderSize;
  uint64_t cut = 0;
  // The count stops at 1, so at least one level remains however many are to be skipped.
  for (UINT i = 0; i < skipLevels && mipCount > 1; ++i) {
    // For a 256x256 DXT1 file and two skipped levels, 32768 + 8192 = 40960 bytes are cut, and the
    // new top level is 64x64.
    cut += DxtLevelBytes(width, height, dxt1);
    --mipCount;
    width = std::max<uint64_t>(1, width / 2);
    height = std::max<uint64_t>(1, height / 2);
    // A header that claims more than the file holds: use the file as it is.
    if (cut >= available) return {};
  }
  if (cut == 0) return {};

  // Cut is smaller than the pixel data here, so the result holds the header and at least one byte
  // more.
  std::vector<uint8_t> result(data.size() - cut);
  std::memcpy(result.data(), bytes, kDdsHeaderSize);
  // The header must describe the new top level, or the decoder would read the remaining data at
  // the wrong size.
  WriteU32(result.data() + 12, static_cast<uint32_t>(height));
  WriteU32(result.data() + 16, static_cast<uint32_t>(width));
  WriteU32(result.data() + 28, mipCount);
  std::memcpy(result.data() + kDdsHeaderSize, bytes + kDdsHeaderSize + cut, result.size() - kDdsHeaderSize);
  return result;
}

// Decodes the bytes at the requested size and returns nullptr on failure, after logging the error.
// On success the caller receives the creation reference.
IDirect3DTexture9 *CreateTextureFromMemory(IDirect3DDevice9 *device, std::string_view data,
                                           const Map::TextureRequest &request, UINT mipLevels, D3DFORMAT format) {
  // The vector has to live until the last create call, because source points into it when levels
  // were cut.
  std::vector<uint8_t> cut = CutDdsMipLevels(data, request.skipLevels);
  const void *source = cut.empty() ? static_cast<const void *>(data.data()) : cut.data();
  const UINT size = static_cast<UINT>(cut.empty() ? data.size() : cut.size());

  auto create = [&](UINT width, UINT height, IDirect3DTexture9 **texture) {
    return D3DXCreateTextureFromFileInMemoryEx(device, source, size, width, height, mipLevels, 0, format,
                                               D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr,
                                               nullptr, texture);
  };

  IDirect3DTexture9 *texture = nullptr;
  HRESULT hr = create(request.width, request.height, &texture);
  if (FAILED(hr)) {
    texture = nullptr;
    CLog::Print("Error loading texture %s: %s\n", request.name.c_str(), DXGetErrorStringA(hr));
    // Very large textures get a second try at half size: 4096x1024 is retried as 2048x512. Smaller
    // ones fail at once.
    if (request.width >= 2048 || request.height >= 2048) {
      hr = create(request.width >> 1, request.height >> 1, &texture);
      if (FAILED(hr)) texture = nullptr;
      CLog::Print("Trying to load half sized texture: %s\n", SUCCEEDED(hr) ? "SUCCEEDED" : "FAILED");
      if (FAILED(hr)) CLog::Print("Error: %s\n", DXGetErrorStringA(hr));
    }
  }
  // Memory totals and the resource manager are updated once, for whichever attempt succeeded.
  if (texture) {
    AddTextureMemory(CRenderDevice::GetTextureMemorySize(texture));
    CResourceManager::Instance()->AddTexture(texture);
  }
  return texture;
}

// Overwrites each pixel's alpha with the average of its colour channels, on all levels that can be
// locked. Formats other than 16 and 32 bits with a description are left unchanged.
void MakeAlphaFromGrey(IDirect3DTexture9 *texture, bool thresholded) {
  if (!texture) return;
  const DWORD levels = texture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(level, &desc))) continue;
    const PixelFormatDescription pf = GetPixelFormatDescription(desc.Format);
    if (pf.bits == 0) {
      CLog::Print("Error in %s, line %u\n", kSourcePath, 482u);
      // An unknown format ends the loop, as the levels of a texture share one format.
      return;
    }
    D3DLOCKED_RECT rect{};
    if (FAILED(texture->LockRect(level, &rect, nullptr, 0))) {
      CLog::Print("Error in %s, line %u\n", kSourcePath, 540u);
      continue;
    }
    if (pf.bits == 32 || pf.bits == 16) {
      // The largest alpha the format can store: 15 for A4R4G4B4, 255 for A8R8G8B8.
      const DWORD fullAlpha = pf.alphaMask >> pf.alphaShift;
      for (UINT y = 0; y < desc.Height; ++y) {
        uint8_t *row = static_cast<uint8_t *>(rect.pBits) + static_cast<size_t>(y) * rect.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
          DWORD pixel = 0;
          std::memcpy(&pixel, row + x * (pf.bits / 8), pf.bits / 8);
          // The raw channel values are averaged without rescaling. The A4R4G4B4 pixel 0x0963 gives
          // (9 + 6 + 3) / 3 = 6 and becomes 0x6963.
          DWORD grey = (((pixel & pf.redMask) >> pf.redShift) + ((pixel & pf.greenMask) >> pf.greenShift) +
                        ((pixel & pf.blueMask) >> pf.blueShift)) /
                       3;
          // The limit of 5 is in the format's own channel units. The grey 6 from 0x0963 passes it,
          // so alpha becomes 15 and the pixel 0xf963.
          if (thresholded) grey = grey >= 5 ? fullAlpha : 0;
          pixel = (pixel & ~pf.alphaMask) | ((grey << pf.alphaShift) & pf.alphaMask);
          std::memcpy(row + x * (pf.bits / 8), &pixel, pf.bits / 8);
        }
      }
    }
    texture->UnlockRect(level);
  }
}

// Copies colour between textures whose formats, sizes and level counts may differ. It returns true
// when the sizes and counts match and every level could be locked, but on a mismatch it still
// copies what the two have in common.
bool CopyTextureColour(IDirect3DTexture9 *destination, IDirect3DTexture9 *source) {
  if (!destination || !source) return false;
  D3DSURFACE_DESC top{};
  if (FAILED(source->GetLevelDesc(0, &top))) return false;
  // Compressed blocks have no separate texels to read, so these formats are refused before
  // anything is locked.
  if (top.Format == D3DFMT_DXT1 || top.Format == D3DFMT_DXT2 || top.Format == D3DFMT_DXT3 ||
      top.Format == D3DFMT_DXT4 || top.Format == D3DFMT_DXT5) {
    CLog::Print("FAILED to read info from DXT texture!\n");
    return false;
  }
  const DWORD destinationLevels = destination->GetLevelCount();
  const DWORD sourceLevels = source->GetLevelCount();
  bool result = destinationLevels == sourceLevels;
  for (DWORD level = 0; level < std::min(destinationLevels, sourceLevels); ++level) {
    D3DSURFACE_DESC d{}, s{};
    if (FAILED(destination->GetLevelDesc(level, &d)) || FAILED(source->GetLevelDesc(level, &s))) {
      result = false;
      continue;
    }
    if (d.Width != s.Width || d.Height != s.Height) result = false;
    D3DLOCKED_RECT dr{}, sr{};
    if (FAILED(destination->LockRect(level, &dr, nullptr, 0))) {
      CLog::Print("FAILED to lock destination texture!\n");
      result = false;
      continue;
    }
    if (FAILED(source->LockRect(level, &sr, nullptr, D3DLOCK_READONLY))) {
      CLog::Print("FAILED to lock source texture!\n");
      // The destination was locked first and must not stay locked when this level is skipped.
      destination->UnlockRect(level);
      result = false;
      continue;
    }
    // With differing sizes just the shared top left area is copied; nothing is scaled.
    const UINT width = std::min(d.Width, s.Width), height = std::min(d.Height, s.Height);
    for (UINT y = 0; y < height; ++y) {
      const uint8_t *sourceRow = static_cast<const uint8_t *>(sr.pBits) + static_cast<size_t>(y) * sr.Pitch;
      uint8_t *destinationRow = static_cast<uint8_t *>(dr.pBits) + static_cast<size_t>(y) * dr.Pitch;
      for (UINT x = 0; x < width; ++x) {
        float rgba[4];
        // A source the reader does not know leaves the destination's own colour.
        ReadTexel(destinationRow, d.Format, x, rgba);
        ReadTexel(sourceRow, s.Format, x, rgba);
        WriteTexelColour(destinationRow, d.Format, x, rgba);
      }
    }
    source->UnlockRect(level);
    destination->UnlockRect(level);
  }
  return result;
}

// Returns the last dot and what follows, as a view into name, so name must outlive the result. The
// case is kept: a.b.PNG gives .PNG. Without a dot the result is empty and matches none of the
// extensions callers compare with.
std::string_view GetFileExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}
