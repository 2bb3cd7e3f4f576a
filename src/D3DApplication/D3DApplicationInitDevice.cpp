// Device creation with its chain of fall-backs, and what follows a created device.
#include "D3DApplication/D3DApplication.h"

#include <cstring>

#include <dxerr.h>

#include "D3DApplication/DeviceCursor.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/DirectInputDevices.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

namespace {

// Turns the chosen adapter, device and mode into a running Direct3D device. InitDevice fills the
// present parameters and tries CreateDevice, loosening its demands after each failure, from a
// device spanning all monitors down to a small 16-bit mode. A lost device ends most of that chain
// at once. Whichever attempt succeeds, FinishDeviceCreation then publishes the device, reads back
// what was created and sets up depth buffer, render target, wallpaper, cursor and scene objects.
// m_pPresentParameters has to end up pointing at the parameters of the living device, since later
// resets use it.
void LogRetry(HRESULT hr, const char *what) {
  CLog::Print("ERROR: Failed to create device %s\n", DXGetErrorStringA(hr));
  CLog::Print("       Trying to create device %s\n", what);
}

// PeekMessageA does not wait, so the loop ends as soon as the queue is empty.
void EmptyMessageQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

// Each attempt goes through here and writes m_pd3dDevice. CreateDevice may also adjust the
// parameters it is given, so they are passed by pointer and not as constants.
HRESULT CD3DApplication::CreateDeviceOn(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                                        D3DPRESENT_PARAMETERS *parameters) {
  return m_pD3D->CreateDevice(adapter, type, focus, behavior, parameters, &m_pd3dDevice);
}

// Needs m_SelectedAdapter and the current device and mode indices to be valid, as BuildDeviceList
// leaves them for the first adapter. device is a reference into the table, so the last fall-back's
// change of currentMode persists.
HRESULT CD3DApplication::InitDevice() {
  AdapterInfo &adapter = m_Adapters[m_SelectedAdapter];
  DeviceInfo &device = adapter.devices[adapter.currentDevice];
  DeviceMode &mode = device.modes[device.currentMode];
  PrepareDeviceSettings(adapter);
  if (m_bMultiHead) m_bVSync = false;

  // Zeroing also sets the defaults for fields not assigned below, among them D3DMULTISAMPLE_NONE
  // with quality 0.
  std::memset(&m_d3dpp, 0, sizeof(m_d3dpp));
  m_d3dpp.BackBufferCount = 1;
  m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  m_d3dpp.hDeviceWindow = m_hWnd;
  m_d3dpp.Windowed = m_bWindowed;
  // A group device gets no automatic depth buffer; FinishDeviceCreation creates one for the
  // selected adapter instead.
  m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer && !m_bMultiHead;
  m_d3dpp.AutoDepthStencilFormat = mode.depthStencilFormat;
  m_d3dpp.PresentationInterval = m_bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  if (m_AntialiasingMode == 1) {
    DWORD levels = 0;
    m_pD3D->CheckDeviceMultiSampleType(m_SelectedAdapter, device.type, adapter.desktopMode.Format, m_bWindowed,
                                       D3DMULTISAMPLE_NONMASKABLE, &levels);
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    // Valid qualities run from 0 to levels - 1. With 4 levels reported, a setting of 7 is cut to 3
    // and a setting of 2 stays 2. With none reported the subtraction is avoided, as it would wrap
    // around in an unsigned type.
    const DWORD top = levels > 0 ? levels - 1 : 0;
    m_d3dpp.MultiSampleQuality = static_cast<DWORD>(m_AntialiasingLevel) < top ? static_cast<DWORD>(m_AntialiasingLevel) : top;
  } else if (m_AntialiasingMode == 2 && m_AntialiasingLevel > 0) {
    // Setting 1 gives 2 samples, 2 gives 4, and anything higher gives 8.
    m_d3dpp.MultiSampleType = m_AntialiasingLevel == 1   ? D3DMULTISAMPLE_2_SAMPLES
                              : m_AntialiasingLevel == 2 ? D3DMULTISAMPLE_4_SAMPLES
                                                         : D3DMULTISAMPLE_8_SAMPLES;
  }
  // The back buffer follows the desktop for an active wallpaper, the client area for a window, and
  // the selected mode for full screen. The first two use the desktop's format, as no mode switch
  // takes place.
  if (m_bWallpaperMode && m_bWallpaperRenderingActive) {
    m_d3dpp.BackBufferWidth = adapter.desktopMode.Width;
    m_d3dpp.BackBufferHeight = adapter.desktopMode.Height;
    m_d3dpp.BackBufferFormat = adapter.desktopMode.Format;
  } else if (m_bWindowed) {
    m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
    m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
    m_d3dpp.BackBufferFormat = adapter.desktopMode.Format;
  } else {
    m_d3dpp.BackBufferWidth = mode.width;
    m_d3dpp.BackBufferHeight = mode.height;
    m_d3dpp.BackBufferFormat = mode.format;
  }

  UINT createAdapter = m_SelectedAdapter;
  D3DDEVTYPE type = device.type;
  DWORD behavior = mode.behavior;
  for (UINT a = 0; a < m_AdapterCount; ++a) {
    // An adapter whose description contains this text overrides the selection, and the device is
    // then requested as D3DDEVTYPE_REF with hardware vertex processing. The first match wins.
    if (std::strstr(m_Adapters[a].identifier.Description, "PerfHUD") != nullptr) {
      createAdapter = a;
      type = D3DDEVTYPE_REF;
      behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
      break;
    }
  }
  // The windows have to exist before the parameters below are filled, because their handles go
  // into hDeviceWindow.
  if (m_bAllMonitors || m_bMultiHead) CreateOtherMonitorWindows();

  MonitorInfo *selectedMonitor = MonitorOfAdapter(static_cast<int>(m_SelectedAdapter));
  HWND selectedWindow = selectedMonitor != nullptr ? selectedMonitor->window : m_hWnd;
  m_AdapterPresentParameters.clear();
  m_pPresentParameters = &m_d3dpp;
  if (m_bMultiHead) {
    behavior |= D3DCREATE_ADAPTERGROUP_DEVICE;
    // An adapter-group device expects an array with one entry per adapter of the group, in adapter
    // order. Each starts as a copy of m_d3dpp, and the selected adapter keeps that copy unchanged.
    m_AdapterPresentParameters.assign(m_d3dCaps.NumberOfAdaptersInGroup, m_d3dpp);
    for (UINT i = 0; i < m_AdapterPresentParameters.size(); ++i) {
      if (i == m_SelectedAdapter || i >= m_AdapterCount) continue;
      ChooseAdapterMode(i);
      const AdapterInfo &other = m_Adapters[i];
      const DeviceMode &otherMode = other.devices[other.currentDevice].modes[other.devices[other.currentDevice].currentMode];
      MonitorInfo *monitor = MonitorOfAdapter(static_cast<int>(i));
      m_AdapterPresentParameters[i].hDeviceWindow = monitor != nullptr ? monitor->window : nullptr;
      m_AdapterPresentParameters[i].BackBufferWidth = otherMode.width;
      m_AdapterPresentParameters[i].BackBufferHeight = otherMode.height;
      m_AdapterPresentParameters[i].BackBufferFormat = otherMode.format;
    }
    MonitorInfo *first = MonitorOfAdapter(0);
    if (first != nullptr && first->window != nullptr) m_hWndFocus = first->window;
    createAdapter = 0;
    // This points into the vector's storage. Resizing or clearing the vector while the device is
    // in use would leave later resets with a dangling pointer.
    m_pPresentParameters = m_AdapterPresentParameters.data();
  }

  // D3DCREATE_FPU_PRESERVE keeps Direct3D from switching the thread's floating-point unit to
  // single precision, which would affect double arithmetic elsewhere in the program.
  HRESULT hr = CreateDeviceOn(createAdapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, m_pPresentParameters);
  // Captures hr by reference, so each call judges the latest attempt. Other parameters do not help
  // against a lost device, so the caller gets that code immediately.
  auto lost = [&]() {
    if (hr != D3DERR_DEVICELOST) return false;
    CLog::Print("Can't CreateDevice: %s!\n", DXGetErrorStringA(hr));
    return true;
  };
  if (lost()) return hr;

  // First fall-back: an ordinary windowed device on the selected adapter, with additional swap
  // chains for the other monitors in place of the group device.
  if (FAILED(hr) && m_bMultiHead) {
    CLog::Print("ERROR: Failed to create multihead device %s\n", DXGetErrorStringA(hr));
    m_bWindowed = 1;
    EmptyMessageQueue();
    for (UINT i = 0; i < m_AdapterPresentParameters.size(); ++i) {
      D3DDISPLAYMODE desktop{};
      m_pD3D->GetAdapterDisplayMode(i, &desktop);
      MonitorInfo *monitor = MonitorOfAdapter(static_cast<int>(i));
      // SWP_NOMOVE keeps each window at its position, so only the size changes to that adapter's
      // desktop.
      if (monitor != nullptr && monitor->window != nullptr)
        SetWindowPos(monitor->window, nullptr, 0, 0, static_cast<int>(desktop.Width), static_cast<int>(desktop.Height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
      D3DPRESENT_PARAMETERS &entry = m_AdapterPresentParameters[i];
      entry.Windowed = TRUE;
      entry.BackBufferWidth = desktop.Width;
      entry.BackBufferHeight = desktop.Height;
      entry.BackBufferFormat = desktop.Format;
      entry.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    }
    m_d3dpp.Windowed = TRUE;
    m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
    m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
    m_d3dpp.BackBufferFormat = adapter.desktopMode.Format;
    m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_d3dpp.MultiSampleQuality = 0;
    // Without an adapter group the automatic depth buffer can be used again.
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
    m_hWndFocus = selectedWindow;
    // The group flag is removed only for this call. behavior itself keeps it until multi-head mode
    // is given up below.
    hr = CreateDeviceOn(m_SelectedAdapter, type, m_hWndFocus,
                        (behavior & ~D3DCREATE_ADAPTERGROUP_DEVICE) | D3DCREATE_FPU_PRESERVE, &m_d3dpp);
    if (lost()) return hr;
    if (SUCCEEDED(hr)) {
      m_pPresentParameters = &m_d3dpp;
      // The device exists now; the other monitors only lose their copies when a chain cannot be made.
      CreateAdditionalSwapChains();
    }
  }
  if (FAILED(hr) && m_bMultiHead) {
    if (m_bVSync && m_d3dpp.PresentationInterval != D3DPRESENT_INTERVAL_ONE) {
      LogRetry(hr, "with D3DPRESENT_INTERVAL_ONE");
      for (D3DPRESENT_PARAMETERS &entry : m_AdapterPresentParameters) entry.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
      m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
      hr = CreateDeviceOn(0, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, m_AdapterPresentParameters.data());
      if (lost()) return hr;
      if (SUCCEEDED(hr)) m_pPresentParameters = m_AdapterPresentParameters.data();
    }
    if (FAILED(hr)) {
      CLog::Print("ERROR: Failed to create device in multi head mode: %s\n", DXGetErrorStringA(hr));
      CLog::Print("       Trying to create device when multi head mode is disabled\n");
      // From here on a single adapter is used: clearing the flag also stops FinishDeviceCreation
      // from doing its multi-head setup, and the parameters, focus window and adapter are moved
      // back to the selected one.
      m_bMultiHead = 0;
      m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
      m_hWndFocus = selectedWindow;
      m_pPresentParameters = &m_d3dpp;
      behavior &= ~D3DCREATE_ADAPTERGROUP_DEVICE;
      createAdapter = m_SelectedAdapter;
      hr = CreateDeviceOn(createAdapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, &m_d3dpp);
      if (lost()) return hr;
    }
  }
  if (FAILED(hr) && m_bVSync && m_d3dpp.PresentationInterval != D3DPRESENT_INTERVAL_ONE) {
    LogRetry(hr, "with D3DPRESENT_INTERVAL_ONE");
    m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    hr = CreateDeviceOn(createAdapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, m_pPresentParameters);
    if (lost()) return hr;
  }
  // Skipped if the parameters are already windowed, as they are after the failed multi-head
  // fall-back, since the same request would only be repeated.
  if (FAILED(hr) && !m_d3dpp.Windowed) {
    LogRetry(hr, "in windowed mode");
    m_d3dpp.Windowed = TRUE;
    hr = CreateDeviceOn(createAdapter, type, m_hWndFocus, behavior | D3DCREATE_FPU_PRESERVE, m_pPresentParameters);
    if (lost()) return hr;
  }
  if (FAILED(hr)) {
    // Last attempt, made with the device type and behaviour from the table, without the overrides
    // and extra flags collected above. Its failure is final.
    LogRetry(hr, "in 640x480x16 mode");
    m_d3dpp.BackBufferWidth = 640;
    m_d3dpp.BackBufferHeight = 480;
    m_d3dpp.BackBufferFormat = D3DFMT_R5G6B5;
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
    m_pPresentParameters = &m_d3dpp;
    hr = CreateDeviceOn(m_SelectedAdapter, device.type, m_hWndFocus, mode.behavior, &m_d3dpp);
    if (FAILED(hr)) {
      CLog::Print("Can't CreateDevice: %s!\n", DXGetErrorStringA(hr));
      return hr;
    }
    // The table has to agree with the device just made, because FinishDeviceCreation reads
    // behaviour and depth format from the current mode. Index 0 stays if no 640x480 entry in
    // D3DFMT_R5G6B5 exists.
    device.currentMode = 0;
    for (UINT d = 0; d < adapter.deviceCount; ++d) {
      const DeviceInfo &candidate = adapter.devices[d];
      bool found = false;
      for (UINT m = 0; m < candidate.modeCount && !found; ++m)
        if (candidate.modes[m].width == 640 && candidate.modes[m].height == 480 &&
            candidate.modes[m].format == D3DFMT_R5G6B5) {
          device.currentMode = m;
          found = true;
        }
      if (found) break;
    }
  }
  return FinishDeviceCreation(device.modes[device.currentMode], type);
}

// Relies on m_pd3dDevice, m_d3dpp and m_bMultiHead reflecting the successful attempt.
// CRenderDevice is given the device early, before InitDeviceObjects runs.
HRESULT CD3DApplication::FinishDeviceCreation(const DeviceMode &mode, D3DDEVTYPE type) {
  for (UINT i = 0; i < m_MonitorCount; ++i)
    if (m_Monitors[i].window != nullptr && m_Monitors[i].window != m_hWnd) ShowWindow(m_Monitors[i].window, SW_SHOWMAXIMIZED);
  CRenderDevice::Instance()->SetDevice(m_pd3dDevice);
  GetDirectInputKeyboard()->Acquire();
  // Replaces the earlier caps with those of the created device; the copying to other monitors
  // takes its filter and group size from here.
  m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
  m_dwCreateFlags = mode.behavior;
  IDirect3DSurface9 *back = nullptr;
  if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    back->GetDesc(&m_d3dsdBackBuffer);
    // GetBackBuffer adds a reference. Keeping it would make a later device reset fail.
    back->Release();
  }
  // Scale relative to a 1024x768 layout: a 1280x960 back buffer gives 1.25 in both directions.
  m_ScreenScale[0] = static_cast<float>(m_d3dpp.BackBufferWidth) / 1024.0f;
  m_ScreenScale[1] = static_cast<float>(m_d3dpp.BackBufferHeight) / 768.0f;
  DescribeDevice(type, m_dwCreateFlags, m_Adapters[m_SelectedAdapter].identifier.Description, m_strDeviceStats,
                 sizeof(m_strDeviceStats));
  CLog::Print("Using device: %s\n", m_strDeviceStats);
  CLog::Print("Available texture memory: %.2f MB\n",
              static_cast<double>(m_pd3dDevice->GetAvailableTextureMem()) / 1048576.0);
  CLog::Print("\n");

  // True only for a real group device. The windowed fall-back leaves m_bMultiHead set, but its
  // additional chains show that it has an automatic depth buffer and renders to chain 0.
  if (m_bMultiHead && m_AdditionalSwapChainCount == 0) {
    if (m_bUseDepthBuffer) {
      const MonitorInfo *monitor = MonitorOfAdapter(static_cast<int>(m_SelectedAdapter));
      const UINT width = monitor ? static_cast<UINT>(monitor->rect.right - monitor->rect.left) : m_d3dpp.BackBufferWidth;
      const UINT height = monitor ? static_cast<UINT>(monitor->rect.bottom - monitor->rect.top) : m_d3dpp.BackBufferHeight;
      IDirect3DSurface9 *depth = nullptr;
      HRESULT hr = m_pd3dDevice->CreateDepthStencilSurface(width, height, mode.depthStencilFormat, m_d3dpp.MultiSampleType,
                                                           m_d3dpp.MultiSampleQuality, TRUE, &depth, nullptr);
      if (SUCCEEDED(hr)) hr = m_pd3dDevice->SetDepthStencilSurface(depth);
      // The device holds its own reference to the bound surface, so the local one can go whether
      // or not binding worked.
      if (depth != nullptr) depth->Release();
      if (FAILED(hr)) {
        CLog::Print("ERROR: Failed to create depth stencil surface: %s\n", DXGetErrorStringA(hr));
        EndProcess(__LINE__);
        return hr;
      }
    }
    // A group device starts out rendering to chain 0. For another selected adapter the target has
    // to be moved to that adapter's back buffer, the same one CopyToSecondarySwapChains reads
    // from. Failures are logged and the setup continues.
    if (m_SelectedAdapter != 0) {
      IDirect3DSwapChain9 *chain = nullptr;
      IDirect3DSurface9 *target = nullptr;
      HRESULT hr = m_pd3dDevice->GetSwapChain(m_SelectedAdapter, &chain);
      if (FAILED(hr)) CLog::Print("ERROR: Failed to get main swap chain: %s\n", DXGetErrorStringA(hr));
      else if (FAILED(hr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target)))
        CLog::Print("ERROR: Failed to get main swap chain back buffer: %s\n", DXGetErrorStringA(hr));
      else if (FAILED(hr = m_pd3dDevice->SetRenderTarget(0, target)))
        CLog::Print("ERROR: Failed to set render target for main chain: %s\n", DXGetErrorStringA(hr));
      if (target != nullptr) target->Release();
      if (chain != nullptr) chain->Release();
    }
  }
  // As a child of the desktop the window itself shows the picture, so only the flag is set; the
  // other wallpaper case needs InitWallpaperRenderer to succeed.
  if (m_bWallpaperMode && m_bDesktopChild) {
    m_bWallpaperRenderingActive = true;
  } else if (m_bWallpaperMode && FAILED(InitWallpaperRenderer())) {
    MessageBoxA(m_hWnd, "Failed to setup wallpaper", "Error", MB_ICONERROR);
    EndProcess(__LINE__);
    return E_FAIL;
  }
  if (!m_bWindowed && m_bShowCursorWhenFullscreen) {
    SetDeviceCursor(m_pd3dDevice, reinterpret_cast<HCURSOR>(GetClassLongPtrA(m_hWnd, GCLP_HCURSOR)));
    m_pd3dDevice->ShowCursor(TRUE);
  }

  const HRESULT hr = InitDeviceObjects();
  // Set to zero after the objects are built, then held there until RenderStep has finished its
  // first frame.
  m_pGlobalTimer->SetTime(0.0f);
  m_pGlobalTimer->Pause();
  CLog::Print("Available texture memory: %.2f MB\n",
              static_cast<double>(m_pd3dDevice->GetAvailableTextureMem()) / 1048576.0);
  if (FAILED(hr)) {
    CLog::Print("Error: InitDeviceObjects FAILED!\n");
    // Everything that depends on the device goes before the device: scene objects, then swap
    // chains, then the pointer in CRenderDevice, and last the device's own reference.
    ReleaseDeviceObjects();
    DeleteDeviceObjects();
    ReleaseAdditionalSwapChains();
    CRenderDevice::Instance()->SetDevice(nullptr);
    m_pd3dDevice->Release();
    m_pd3dDevice = nullptr;
    return hr;
  }
  // Set only once every step has succeeded; the failure paths return before it.
  m_bActive = 1;
  return S_OK;
}
