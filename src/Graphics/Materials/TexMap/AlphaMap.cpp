/*
 * Loads one image file per call as a texture for the alpha and light kinds. Both CreateTexture
 * methods first settle a pixel format that the adapter accepts, or leave D3DFMT_UNKNOWN for .dds
 * files, then pass the bytes to CreateTextureFromMemory with the mip level count of their own
 * kind. The alpha kind afterwards fills the alpha channel from the grey levels for file types
 * without one.
 */
#include "Engine/Graphics/TexMap/AlphaMap.h"

#include "Engine/Graphics/TexMap/TextureLoading.h"

IDirect3DTexture9 *AlphaMap::CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                           const TextureRequest &request) {
  const std::string_view name = request.name;
  const bool dds = name.size() >= 4 && lstrcmpiA(std::string(name.substr(name.size() - 4)).c_str(), ".dds") == 0;
  const D3DFORMAT format = dds ? D3DFMT_UNKNOWN : ChooseAlphaFormat(device);
  IDirect3DTexture9 *texture =
      CreateTextureFromMemory(device, data, request, static_cast<UINT>(GetTextureMipLevels().alpha), format);
  const std::string_view extension = GetFileExtension(name);
  // Passing false keeps the smooth grey levels instead of a hard cut-out.
  if (texture && extension != ".png" && extension != ".tga" && extension != ".dds") MakeAlphaFromGrey(texture, false);
  return texture;
}

int AlphaMap::GetKind() const { return m_Kind; }

IDirect3DTexture9 *LightMap::CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                           const TextureRequest &request) {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (GetFileExtension(request.name) != ".dds") {
    if (GetTextureCheckDisplayFormat(device) == D3DFMT_R5G6B5) {
      // The true refetches the display mode, so the fallback checks below also work from the
      // current one.
      if (CheckTextureFormat(device, D3DFMT_A8R8G8B8, true)) {
        format = D3DFMT_A8R8G8B8;
      } else {
        for (const D3DFORMAT f : {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2})
          if (CheckTextureFormat(device, f)) {
            format = f;
            break;
          }
      }
    } else {
      for (const D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
        if (CheckTextureFormat(device, f)) {
          format = f;
          break;
        }
    }
  }
  return CreateTextureFromMemory(device, data, request, static_cast<UINT>(GetTextureMipLevels().light), format);
}

int LightMap::GetKind() const { return MAP_KIND_LIGHT; }
