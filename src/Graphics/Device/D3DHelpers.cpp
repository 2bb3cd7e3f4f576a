/*
 * Direct3D 9 helpers around the render device singleton: fog set-up, texture loading from storage,
 * a render target query and display memory parsing. The fog calls send their states through
 * CRenderDevice, with floats passed as raw bits. A texture load reads the whole storage file into
 * memory, lets D3DX decode it, then adds the texture's size to the device's memory counters. The
 * caller owns a returned texture; a failed load gives null and leaves the counters untouched.
 */
#include "Engine/Graphics/D3DHelpers.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/MainStorage.h"

namespace {

// Render states take a DWORD, so a float must travel as its bit pattern: 1.0f becomes 0x3F800000,
// where a plain cast would give 1.
DWORD Bits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void ApplyFogDistances(CRenderDevice *rd, const FogParameters &fog) {
  if (fog.mode == D3DFOG_LINEAR) {
    rd->SetRenderState(D3DRS_FOGSTART, Bits(fog.start));
    rd->SetRenderState(D3DRS_FOGEND, Bits(fog.end));
  } else {
    rd->SetRenderState(D3DRS_FOGDENSITY, Bits(fog.density));
  }
}

// Fails for a null name, a file that does not open, a failed read and an empty file, so success
// means at least one byte to decode. An opened file is closed before the function returns.
bool ReadWhole(const char *name, std::vector<BYTE> *bytes) {
  if (!name) return false;
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage->Open(name);
  if (!file) return false;
  bytes->resize(file->GetSize());
  const bool read = bytes->empty() || file->Read(bytes->data(), static_cast<unsigned>(bytes->size())) != 0;
  storage->Close(file);
  return read && !bytes->empty();
}

void CountTexture(UINT bytes) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->m_TotalMemory += static_cast<int32_t>(bytes);
  rd->m_LoadedTextureMemory += static_cast<int32_t>(bytes);
}

}  // namespace

void ApplyTableFog(const FogParameters &fog) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetRenderState(D3DRS_FOGENABLE, 1);
  rd->SetRenderState(D3DRS_FOGCOLOR, fog.color);
  rd->SetRenderState(D3DRS_FOGTABLEMODE, fog.mode);
  ApplyFogDistances(rd, fog);
}

void ApplyVertexFog(const FogParameters &fog) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetRenderState(D3DRS_FOGENABLE, fog.mode != D3DFOG_NONE ? 1 : 0);
  rd->SetRenderState(D3DRS_FOGCOLOR, fog.color);
  rd->SetRenderState(D3DRS_FOGVERTEXMODE, fog.mode);
  ApplyFogDistances(rd, fog);
  if (fog.rangeFog) rd->SetRenderState(D3DRS_RANGEFOGENABLE, 1);
}

bool GetRenderTargetDesc(IDirect3DDevice9 *device, D3DSURFACE_DESC *desc) {
  if (!device || !desc) return false;
  IDirect3DSurface9 *target = nullptr;
  if (FAILED(device->GetRenderTarget(0, &target)) || !target) return false;
  const HRESULT hr = target->GetDesc(desc);
  // GetRenderTarget added a reference, which has to go whether or not GetDesc worked.
  target->Release();
  return SUCCEEDED(hr);
}

IDirect3DTexture9 *LoadTextureFromStorageEx(const char *name, UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DXIMAGE_INFO *info) {
  std::vector<BYTE> bytes;
  if (!ReadWhole(name, &bytes)) return nullptr;
  IDirect3DTexture9 *texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(CRenderDevice::Instance()->m_Device, bytes.data(),
                                                 static_cast<UINT>(bytes.size()), width, height, mipLevels, usage,
                                                 format, pool, filter, mipFilter, 0, info, nullptr, &texture)))
    return nullptr;
  CountTexture(CRenderDevice::GetTextureMemorySize(texture));
  return texture;
}

IDirect3DCubeTexture9 *LoadCubeTextureFromStorage(const char *name) {
  std::vector<BYTE> bytes;
  if (!ReadWhole(name, &bytes)) return nullptr;
  IDirect3DCubeTexture9 *texture = nullptr;
  if (FAILED(D3DXCreateCubeTextureFromFileInMemory(CRenderDevice::Instance()->m_Device, bytes.data(),
                                                   static_cast<UINT>(bytes.size()), &texture)))
    return nullptr;
  CountTexture(CRenderDevice::GetCubeTextureMemorySize(texture));
  return texture;
}

// Reads the leading digits as megabytes and ignores what follows: "256 MB" gives 268435456. Text
// that does not start with a digit fails and leaves *bytes alone.
bool ParseDisplayMemoryText(const char *text, DWORD *bytes) {
  if (!text || !bytes || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  unsigned long long megabytes = 0;
  for (const char *p = text; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    megabytes = megabytes * 10 + static_cast<unsigned>(*p - '0');
    // Clamping inside the loop also keeps a long run of digits from overflowing the sum. 4095 MB
    // is 4293918720 bytes; 4096 MB would be 2^32 and wrap to 0.
    if (megabytes > 4095) megabytes = 4095;  // the count is 32-bit
  }
  *bytes = static_cast<DWORD>(megabytes * 1048576ull);
  return true;
}

HRESULT GetVideoMemoryViaDxDiag(HMONITOR, DWORD *bytes) {
  // This platform has no DirectX diagnostics provider to ask; the adapter table of the device says the size.
  if (bytes) *bytes = 0;
  return E_FAIL;
}

AdapterInfo::AdapterInfo(DWORD idLow, DWORD idHigh, const GUID &g, const std::string &n, DWORD v)
    : name(n), identifier{idLow, idHigh}, guid(g), value(v) {}
