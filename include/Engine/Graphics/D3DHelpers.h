// Direct3D helpers of the screensaver module's engine: fog descriptions, render-target size,
// texture loading with full parameters, and the adapter's video memory.
#pragma once

#include <map>
#include <list>
#include <string>

#include <d3d9.h>
#include <d3dx9.h>

struct FogParameters {
  D3DCOLOR color = 0;
  D3DFOGMODE mode = D3DFOG_NONE;
  BOOL rangeFog = FALSE;
  float density = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
};

void ApplyTableFog(const FogParameters &fog);
void ApplyVertexFog(const FogParameters &fog);

bool GetRenderTargetDesc(IDirect3DDevice9 *device, D3DSURFACE_DESC *desc);

IDirect3DTexture9 *LoadTextureFromStorageEx(const char *name, UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DXIMAGE_INFO *info = nullptr);
IDirect3DCubeTexture9 *LoadCubeTextureFromStorage(const char *name);

// The video memory of the adapter that drives the monitor, as the DirectX diagnostics report it.
HRESULT GetVideoMemoryViaDxDiag(HMONITOR monitor, DWORD *bytes);
// The leading decimal number of a display-memory text ("512 MB") in bytes; false without a number.
bool ParseDisplayMemoryText(const char *text, DWORD *bytes);

struct AdapterInfo {
  AdapterInfo(DWORD idLow, DWORD idHigh, const GUID &guid, const std::string &name, DWORD value);
  std::string name;
  DWORD identifier[2];
  GUID guid;
  DWORD value;
  DWORD reserved[2] = {0, 0};
};

struct AdapterList {
  AdapterList() = default;
  std::map<std::string, AdapterInfo> adapters;
  DWORD count = 0;
  std::list<AdapterInfo> ordered;
  DWORD fields[2] = {0, 0};
};
