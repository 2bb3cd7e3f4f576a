// Creating the textures of the texture maps: format choice per kind and display, the DDS mip cut,
// the half-size retry, alpha from grey levels and copying colour between textures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <d3d9.h>

#include "Engine/Graphics/TexMap/Map.h"

// Mip levels used when creating textures of each kind (0 is a full chain). 1 until the application
// sets them from its tuning.
struct TextureMipLevels {
  int diffuse = 1;  // DiffuseMap, ProjectionMap
  int light = 1;
  int diffuseAlpha = 1;
  int alpha = 1;
};
TextureMipLevels &GetTextureMipLevels();

// A pixel format's layout; formats without one have 0 bits.
struct PixelFormatDescription {
  UINT bits = 0;
  DWORD alphaMask = 0, redMask = 0, greenMask = 0, blueMask = 0;
  UINT alphaShift = 0, redShift = 0, greenShift = 0, blueShift = 0;
};
PixelFormatDescription GetPixelFormatDescription(D3DFORMAT format);

// Whether a texture of the format can be made on adapter 0 (HAL) for the display format. The
// Direct3D object and the display mode are fetched once and again when `refresh` is set.
bool CheckTextureFormat(IDirect3DDevice9 *device, D3DFORMAT format, bool refresh = false);
// The current display format as the format checks see it.
D3DFORMAT GetTextureCheckDisplayFormat(IDirect3DDevice9 *device);
D3DFORMAT ChooseAlphaFormat(IDirect3DDevice9 *device);
D3DFORMAT ChooseOpaqueFormat(IDirect3DDevice9 *device);

// Top mip levels a DDS file drops when the request is smaller than the record: the whole part of
// log2(record width / request width); 0 for a zero request width.
UINT ComputeSkipLevels(UINT recordWidth, UINT requestWidth);

// A compressed DDS file with its top `skipLevels` mip levels cut out: the header is rewritten and the
// data after the cut levels follows. Empty when there is nothing to cut (not a DXT DDS file, one level,
// or a header that does not fit the file: the file is then used as it is).
std::vector<uint8_t> CutDdsMipLevels(std::string_view data, UINT skipLevels);

// The common creation step: the DDS mip cut, D3DX from the file in memory into the managed pool, the
// half-size retry, the texture-memory counters and the resource manager.
IDirect3DTexture9 *CreateTextureFromMemory(IDirect3DDevice9 *device, std::string_view data,
                                           const Map::TextureRequest &request, UINT mipLevels, D3DFORMAT format);

// Rebuilds every level's alpha from the grey level of its colour; thresholded: grey 5 or more is opaque,
// else transparent.
void MakeAlphaFromGrey(IDirect3DTexture9 *texture, bool thresholded);

// Copies red, green and blue of the source into the destination, keeping the destination's alpha. True
// only when the level counts and every level's size match and every lock succeeded.
bool CopyTextureColour(IDirect3DTexture9 *destination, IDirect3DTexture9 *source);

// "abc.png" -> ".png"; empty without a point.
std::string_view GetFileExtension(std::string_view name);
