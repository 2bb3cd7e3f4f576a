// The Direct3D object: adapters, modes, format checks and device creation.
#pragma once

#include <vector>

#include "Object.h"
#include "d3d9backend.h"

namespace fernmoor::d3d9 {

// Holds the adapter descriptions and answers every query from them. IDirect3D9 is the COM face
// that applications see, while Adapter, AdapterCount and ValidatePresentParameters are public for
// use by code that works with the concrete class.
class CDirect3D9 final : public IDirect3D9, public CObject {
 public:
  explicit CDirect3D9(std::vector<AdapterDesc> adapters);
  FERNMOOR_D3D9_IUNKNOWN
  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *identifier) override;
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE multiSample, DWORD *qualityLevels) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                 D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) override;
  HMONITOR GetAdapterMonitor(UINT adapter) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device) override;

  // Returns null for a number out of range, so callers must test the result. The pointer leads
  // into m_adapters and stays valid only as long as this object lives and the vector is not
  // changed.
  const AdapterDesc *Adapter(UINT adapter) const {
    return adapter < m_adapters.size() ? &m_adapters[adapter] : nullptr;
  }
  // Also serves CreateDevice as a number that is never a valid adapter.
  UINT AdapterCount() const { return static_cast<UINT>(m_adapters.size()); }
  // Checks presentation parameters against an adapter and fills in what Direct3D fills in
  // (zero sizes, unknown formats); D3D_OK or the error CreateDevice and Reset return.
  HRESULT ValidatePresentParameters(UINT adapter, D3DDEVTYPE type, D3DPRESENT_PARAMETERS &params) const;

 private:
  bool KnownDeviceType(D3DDEVTYPE type) const;
  // The position in the vector is the adapter number. The masterAdapter fields refer to these same
  // numbers, so reordering the entries would break adapter groups.
  std::vector<AdapterDesc> m_adapters;
};

}  // namespace fernmoor::d3d9
