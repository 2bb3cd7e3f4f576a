// Swap chains: the device's own (one per adapter of its group) and additional ones.
#pragma once

#include <memory>
#include <vector>

#include "Resources.h"

namespace fernmoor::d3d9 {

class CSwapChain9 final : public IDirect3DSwapChain9, public CDeviceChild {
 public:
  // An implicit chain belongs to the device: its references are the device's.
  CSwapChain9(CDevice9 *device, const D3DPRESENT_PARAMETERS &params, UINT adapter, UINT id, bool implicit);
  ~CSwapChain9() override;
  FERNMOOR_D3D9_IUNKNOWN
  HRESULT Present(const RECT *sourceRect, const RECT *destRect, HWND destWindowOverride, const RGNDATA *dirtyRegion,
                  DWORD flags) override;
  HRESULT GetFrontBufferData(IDirect3DSurface9 *destSurface) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **backBuffer) override;
  HRESULT GetRasterStatus(D3DRASTER_STATUS *status) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE *mode) override;
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return GetDeviceRef(device); }
  HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS *params) override;

  const D3DPRESENT_PARAMETERS &Params() const { return m_params; }
  UINT Adapter() const { return m_adapter; }
  UINT Id() const { return m_id; }
  bool Implicit() const { return m_implicit; }
  CSurface9 *BackBuffer(UINT index) const { return index < m_backBuffers.size() ? m_backBuffers[index].get() : nullptr; }
  // The last presented image as the display shows it (A8R8G8B8, display size).
  std::vector<BYTE> &FrontImage() { return m_front; }
  UINT FrontWidth() const { return m_frontWidth; }
  UINT FrontHeight() const { return m_frontHeight; }
  // Whether the program holds a back buffer of this chain (which blocks Reset).
  bool BackBufferHeld() const;
  // Whether the program still holds this chain (additional chains block Reset).
  bool HeldByProgram() const { return !m_implicit && PublicRefs() > 0; }

 private:
  D3DPRESENT_PARAMETERS m_params;
  UINT m_adapter;
  UINT m_id;
  bool m_implicit;
  std::vector<std::unique_ptr<CSurface9>> m_backBuffers;
  std::vector<BYTE> m_front;
  UINT m_frontWidth = 0;
  UINT m_frontHeight = 0;
};

}  // namespace fernmoor::d3d9
