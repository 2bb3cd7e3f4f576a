/*
 * Gives a map a cube texture for reflections, with a flat sphere map in use while no cube is held.
 * CreateTexture runs once for each file: a .dds file supplies the whole cube, and other images
 * fill one face each until the sixth completes it. Completed cubes go into CubeRegistry under
 * m_Name, where Map::Load finds them for later maps. Update and the getters all switch on
 * m_CubeTexture, so matrix, coordinate source and transform flags stay in step.
 */
#include "Engine/Graphics/TexMap/EnvironmentMap.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <d3dx9.h>
#include <dxerr.h>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Graphics/TexMap/CubeRegistry.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr const char *kSourcePath = "src/Graphics/TexMap/EnvironmentMap.cpp";

void AddTextureMemory(UINT bytes) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->m_TotalMemory += static_cast<int32_t>(bytes);
  rd->m_LoadedTextureMemory += static_cast<int32_t>(bytes);
}

// Turns the device's camera-space reflection vector into the world's z-up cube lookup.
const D3DXMATRIX &CubeAxes() {
  static const D3DXMATRIX axes = [] {
    D3DXMATRIX rotation, scaling, result;
    // The quarter turn takes (x, y, z) to (x, z, -y) and the mirror then flips the last sign,
    // which gives (x, z, y): y and z change places.
    D3DXMatrixRotationX(&rotation, -1.5707964f);
    D3DXMatrixScaling(&scaling, 1.0f, 1.0f, -1.0f);
    D3DXMatrixMultiply(&result, &rotation, &scaling);
    return result;
  }();
  return axes;
}

}  // namespace

EnvironmentMap::EnvironmentMap(const EnvironmentMap &other)
    : Map(other), m_CubeTexture(other.m_CubeTexture), m_CubeComplete(other.m_CubeComplete) {
  // Both objects release the cube in their destructors, so the copy needs its own reference.
  if (m_CubeTexture) m_CubeTexture->AddRef();
}

EnvironmentMap &EnvironmentMap::operator=(const EnvironmentMap &other) {
  if (this == &other) return *this;
  Map::operator=(other);
  SetCubeTexture(other.m_CubeTexture);
  m_CubeComplete = other.m_CubeComplete;
  return *this;
}

EnvironmentMap::~EnvironmentMap() { SetCubeTexture(nullptr); }

// Takes a reference of its own and leaves the caller's untouched. Passing nullptr drops the held
// cube.
void EnvironmentMap::SetCubeTexture(IDirect3DCubeTexture9 *cube) {
  if (cube == m_CubeTexture) return;
  if (cube) cube->AddRef();
  if (m_CubeTexture) m_CubeTexture->Release();
  m_CubeTexture = cube;
}

void EnvironmentMap::Update() {
  // The base update may write m_TextureMatrix for UV animation, so it has to run before the matrix
  // is replaced below.
  Map::Update();
  if (!m_CubeTexture) {
    // Sphere map: a camera-space normal (x, y) becomes (0.5x + 0.5, -0.5y + 0.5).
    m_TextureMatrix = D3DXMATRIX(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    m_Changed = true;
    return;
  }
  const CameraFrame &camera = CRenderDevice::Instance()->m_Camera;
  // Without an applied camera, or with a view matrix that has no inverse, the previous matrix
  // stays in use.
  if (!camera.applied) return;
  D3DXMATRIX inverseView;
  if (!D3DXMatrixInverse(&inverseView, nullptr, &camera.view)) return;
  // A reflection vector is a direction, so the camera's position must not shift it.
  inverseView._41 = inverseView._42 = inverseView._43 = 0.0f;
  D3DXMatrixMultiply(&m_TextureMatrix, &inverseView, &CubeAxes());
  m_Changed = true;
}

IDirect3DTexture9 *EnvironmentMap::CreateTexture(IDirect3DDevice9 *device, std::string_view data,
                                                 const TextureRequest &request) {
  std::string extension(GetFileExtension(request.name));
  // Upper case lets .dds match in any spelling of its case.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (extension == ".DDS") {
    IDirect3DCubeTexture9 *cube = nullptr;
    const HRESULT hr =
        D3DXCreateCubeTextureFromFileInMemory(device, data.data(), static_cast<UINT>(data.size()), &cube);
    if (FAILED(hr)) {
      CLog::Print("Error creating EnvironmentMap %s: %s\n", request.name.c_str(), DXGetErrorStringA(hr));
      return nullptr;
    }
    SetCubeTexture(cube);
    // This drops the creation reference. The cube stays valid for the calls below because
    // SetCubeTexture has already taken another.
    cube->Release();
    AddTextureMemory(CRenderDevice::GetCubeTextureMemorySize(cube));
    CResourceManager::Instance()->AddTexture(cube);
    CubeRegistry::Register(m_Name, cube);
    // A cube is not a 2D texture, so nothing is returned for the cache or for m_Textures.
    return nullptr;
  }

  // One face of a cube made of images; with more than six files the first is a plain image.
  if (m_CubeComplete) return nullptr;
  const D3DFORMAT format = ChooseOpaqueFormat(device);
  const bool leadingImage = request.fileCount > 6;
  IDirect3DTexture9 *texture = nullptr;
  if (request.fileIndex == 0) {
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, data.data(), static_cast<UINT>(data.size()), request.width, request.height, 1, 0, format,
        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
    if (FAILED(hr)) {
      texture = nullptr;
      CLog::Print("Error in %s, line %u\n", kSourcePath, 1100u);
      CLog::Print("Error creating EnvironmentMap %s: %s\n", request.name.c_str(), DXGetErrorStringA(hr));
    } else {
      AddTextureMemory(CRenderDevice::GetTextureMemorySize(texture));
      CResourceManager::Instance()->AddTexture(texture);
    }
    // The plain image uses up file 0, so the faces start at file 1.
    if (leadingImage) return texture;
  }

  // The first face file creates the cube and the later ones reuse it.
  if (!m_CubeTexture) {
    IDirect3DCubeTexture9 *cube = nullptr;
    if (!device || FAILED(device->CreateCubeTexture(request.width, 1, 0, format, D3DPOOL_MANAGED, &cube, nullptr)) ||
        !cube) {
      CLog::Print("Warning: Can't create cube environment map!\n");
      // Marking the cube complete makes the remaining files return at once. m_CubeTexture stays
      // null, so the map is drawn as a sphere map with the first image.
      m_CubeComplete = true;
      return texture;
    }
    SetCubeTexture(cube);
    cube->Release();
    // Six faces of one level.
    AddTextureMemory(CRenderDevice::GetCubeTextureMemorySize(cube));
    CResourceManager::Instance()->AddTexture(cube);
  }

  // With seven files, indices 1 to 6 become faces 0 to 5. With six files, the index is the face.
  const UINT face = request.fileIndex - (leadingImage ? 1u : 0u);
  // Files past the sixth face have no face to fill.
  if (face > 5) return texture;
  IDirect3DSurface9 *surface = nullptr;
  HRESULT hr = m_CubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
  if (SUCCEEDED(hr)) {
    hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, data.data(), static_cast<UINT>(data.size()),
                                         nullptr, D3DX_DEFAULT, 0, nullptr);
    // GetCubeMapSurface added a reference to the surface.
    surface->Release();
  }
  if (FAILED(hr)) {
    CLog::Print("Error in %s, line %u\n", kSourcePath, 1126u);
    CLog::Print("Error: %s\n", DXGetErrorStringA(hr));
  }
  // The cube is registered once the sixth file has been handled, so other maps do not pick it up
  // while faces are still being loaded.
  if (face == 5) {
    m_CubeComplete = true;
    CubeRegistry::Register(m_Name, m_CubeTexture);
  }
  return texture;
}

int EnvironmentMap::GetKind() const { return MAP_KIND_ENVIRONMENT; }

DWORD EnvironmentMap::GetTexCoordIndex() {
  // This must agree with GetTransformFlags: a reflection vector needs three coordinates, a sphere
  // map two.
  return m_CubeTexture ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL;
}

DWORD EnvironmentMap::GetTransformFlags() { return m_CubeTexture ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2; }

IDirect3DBaseTexture9 *EnvironmentMap::GetCurrentTexture() {
  if (m_CubeTexture) return m_CubeTexture;
  // The sphere map shows its first image and ignores flip-book frames.
  return m_Textures.empty() ? nullptr : m_Textures.front();
}
