/*
 * Creates textures for the diffuse kinds, choosing the pixel format by file extension and by what
 * the adapter supports. Plain diffuse maps take an alpha format just for .png and .tga, while
 * combined diffuse and alpha maps ask for alpha with every file that is not .dds. The bytes then
 * go through CreateTextureFromMemory, and the combined kind may still derive its alpha from grey.
 */
#include "Engine/Graphics/TexMap/DiffuseMap.h"

#include "Engine/Graphics/TexMap/TextureLoading.h"

namespace {

bool EndsWithDdsIgnoringCase(std::string_view name) {
  return name.size() >= 4 && lstrcmpiA(std::string(name.substr(name.size() - 4)).c_str(), ".dds") == 0;
}

}  // namespace

IDirect3DTexture9 *DiffuseMap::CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                             const TextureRequest &request) {
  const std::string_view extension = GetFileExtension(request.name);
  D3DFORMAT format;
  if (extension == ".dds") format = D3DFMT_UNKNOWN;  // as the file says
  else if (extension == ".png" || extension == ".tga") format = ChooseAlphaFormat(device);
  else format = ChooseOpaqueFormat(device);
  return CreateTextureFromMemory(device, data, request, static_cast<UINT>(GetTextureMipLevels().diffuse), format);
}

int DiffuseMap::GetKind() const { return MAP_KIND_DIFFUSE; }
void DiffuseMap::SetAlpha(uint8_t alpha) { m_Alpha = alpha; }
uint8_t DiffuseMap::GetAlpha() const { return m_Alpha; }

IDirect3DTexture9 *DiffuseAlphaMap::CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                                  const TextureRequest &request) {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (!EndsWithDdsIgnoringCase(request.name)) {
    const bool display16 = GetTextureCheckDisplayFormat(device) == D3DFMT_R5G6B5;
    // A 16-bit display skips the 32-bit format and starts at A4R4G4B4. If no check passes, the
    // format stays D3DFMT_UNKNOWN and the loader takes it from the file.
    if (!display16 && CheckTextureFormat(device, D3DFMT_A8R8G8B8)) format = D3DFMT_A8R8G8B8;
    else if (CheckTextureFormat(device, D3DFMT_A4R4G4B4)) format = D3DFMT_A4R4G4B4;
    else if (CheckTextureFormat(device, D3DFMT_A8R3G3B2)) format = D3DFMT_A8R3G3B2;
  }
  IDirect3DTexture9 *texture =
      CreateTextureFromMemory(device, data, request, static_cast<UINT>(GetTextureMipLevels().diffuseAlpha), format);
  const std::string_view extension = GetFileExtension(request.name);
  // Files that cannot carry alpha get it from their grey levels.
  if (texture && extension != ".png" && extension != ".tga" && extension != ".dds")
    MakeAlphaFromGrey(texture, (m_AddressModes & 1u) != 0);
  return texture;
}

int DiffuseAlphaMap::GetKind() const { return MAP_KIND_DIFFUSE_ALPHA; }

void ProjectionMap::Update() { Map::Update(); }
int ProjectionMap::GetKind() const { return MAP_KIND_PROJECTION; }
