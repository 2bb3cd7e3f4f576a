/*
 * Copies a monitor's front buffer into a system-memory surface and has D3DX write it as a JPEG
 * file. Save settles the path first, through NextFreePath if none is given, so that a full set of
 * names fails before any Direct3D work. The surface takes its size from the adapter's display
 * mode. Failures leave as exceptions, and once the surface exists each way out releases it first.
 */
#include "D3DApplication/Screenshot.h"

#include <cstdio>
#include <stdexcept>

#include <shlobj.h>
#include <windows.h>

#include <d3dx9tex.h>

#include "Engine/Utils/StringFormat.h"

namespace Screenshot {

namespace {

constexpr int kLastNumber = 999;

// Each result ends in a backslash, because NextFreePath appends the file name directly.
std::string PicturesFolder() {
  char folder[MAX_PATH] = {};
  if (SHGetSpecialFolderPathA(nullptr, folder, CSIDL_MYPICTURES, FALSE)) return std::string(folder) + "\\";
  // No pictures folder: the home folder stands in for the root of drive C.
  if (SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PROFILE, FALSE)) return std::string(folder) + "\\";
  return "C:\\";
}

}  // namespace

std::string NextFreePath(const std::string &baseName) {
  const std::string folder = PicturesFolder();
  // The lowest gap is used: with 01 and 03 present the next picture becomes 02. Numbers from 100
  // on simply grow to three digits.
  for (int n = 1; n <= kLastNumber; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, " Screenshot %02i.jpg", n);
    const std::string path = folder + baseName + name;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return path;
    FindClose(search);
  }
  return "";
}

int Save(UINT adapter, int useAdapterSwapChain, IDirect3DDevice9 *device, const char *baseName, const char *filePath) {
  if (device == nullptr) throw std::invalid_argument("Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
  // A given path is used as it is, without looking whether a file of that name exists.
  const std::string path = filePath != nullptr ? filePath : NextFreePath(baseName != nullptr ? baseName : "");
  // Every number is taken: the last picture is kept rather than overwritten.
  if (path.empty())
    throw std::runtime_error(StringFormat("Function \"Screenshot\": All %i screenshot file names are taken.", kLastNumber));
  D3DDISPLAYMODE mode{};
  IDirect3D9 *d3d = nullptr;
  if (SUCCEEDED(device->GetDirect3D(&d3d)) && d3d != nullptr) {
    d3d->GetAdapterDisplayMode(adapter, &mode);
    // GetDirect3D adds a reference to the object, which has to be given back.
    d3d->Release();
  }
  // The front buffer is read only into system memory; a scratch surface is refused.
  IDirect3DSurface9 *surface = nullptr;
  // GetFrontBufferData accepts only the format A8R8G8B8, whatever format the display mode has.
  if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                 nullptr)))
    throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.");
  // With the flag set, adapter 1 reads swap chain 1; without it, chain 0 is read for any adapter.
  if (FAILED(device->GetFrontBufferData(useAdapterSwapChain ? adapter : 0, surface))) {
    surface->Release();
    throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
  }
  if (FAILED(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_JPG, surface, nullptr, nullptr))) {
    surface->Release();
    throw std::runtime_error(StringFormat("Function \"Screenshot\": The file \"%s\" could not be created.", path.c_str()));
  }
  surface->Release();
  return 0;
}

}  // namespace Screenshot
