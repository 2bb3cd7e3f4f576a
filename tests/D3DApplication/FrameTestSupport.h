// What the frame's tests share: a frame whose members the test reaches, a Direct3D object whose device
// creations fail as a test says, and the main log read from a mark.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3d9backend.h>

#include "D3DApplication/D3DApplication.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/LogFile.h"

namespace frame_testing {

// The frame's fatal ends throw this instead of ending the test process.
struct ProcessEnded : std::runtime_error {
  // The line number goes into the message, so an exception that no test catches still tells where
  // the frame ended.
  explicit ProcessEnded(int line) : std::runtime_error("process ended at line " + std::to_string(line)) {}
};
// Does not return. The exception unwinds the frame's code back to the test, which can then expect
// ProcessEnded.
inline void ThrowProcessEnded(int line) { throw ProcessEnded(line); }

// Forwards to a real Direct3D object; CreateDevice answers the queued failures first.
class ScriptedDirect3D : public IDirect3D9 {
public:
  // Takes over the caller's reference: there is no AddRef here, and the last Release of this
  // object releases the real one. The caller must not release it as well.
  explicit ScriptedDirect3D(IDirect3D9 *real) : m_Real(real) {}
  // Used up from the front, one for each CreateDevice call. With two codes queued, the first two
  // attempts fail and the third reaches the real object.
  std::deque<HRESULT> failures;
  struct Attempt {
    UINT adapter;
    DWORD behavior;
    BOOL windowed;
    UINT width, height;
    D3DFORMAT format;
    UINT interval;
  };
  // Every CreateDevice call in order, whether it failed or succeeded, so a test can follow the
  // fallbacks the frame tried.
  std::vector<Attempt> attempts;

  // The real object answers, so an interface obtained this way bypasses the script and is not
  // counted in m_Refs.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
    return m_Real->QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_Refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member no longer exists after delete this. The
    // plain decrement expects use from one thread.
    const ULONG left = --m_Refs;
    if (left == 0) {
      m_Real->Release();
      delete this;
    }
    return left;
  }
  // From here to CreateDevice the calls pass straight through, so adapters, modes and caps are
  // those of the real object and the frame builds its device list as usual.
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return m_Real->GetAdapterCount(); }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER9 *i) override {
    return m_Real->GetAdapterIdentifier(a, f, i);
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a, D3DFORMAT f) override { return m_Real->GetAdapterModeCount(a, f); }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a, D3DFORMAT f, UINT m, D3DDISPLAYMODE *d) override {
    return m_Real->EnumAdapterModes(a, f, m, d);
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE *m) override {
    return m_Real->GetAdapterDisplayMode(a, m);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT bf, BOOL w) override {
    return m_Real->CheckDeviceType(a, t, af, bf, w);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r,
                                              D3DFORMAT f) override {
    return m_Real->CheckDeviceFormat(a, t, af, u, r, f);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE t, D3DFORMAT f, BOOL w,
                                                       D3DMULTISAMPLE_TYPE m, DWORD *q) override {
    return m_Real->CheckDeviceMultiSampleType(a, t, f, w, m, q);
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT a, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT rf,
                                                   D3DFORMAT df) override {
    return m_Real->CheckDepthStencilMatch(a, t, af, rf, df);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS9 *c) override {
    return m_Real->GetDeviceCaps(a, t, c);
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT a) override { return m_Real->GetAdapterMonitor(a); }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT a, D3DDEVTYPE t, HWND w, DWORD b, D3DPRESENT_PARAMETERS *p,
                                         IDirect3DDevice9 **d) override {
    // Recorded before the call, because Direct3D may write the sizes and format it chose back into
    // the parameters. The list thus holds what was asked for.
    attempts.push_back({a, b, p->Windowed, p->BackBufferWidth, p->BackBufferHeight, p->BackBufferFormat,
                        p->PresentationInterval});
    if (!failures.empty()) {
      const HRESULT hr = failures.front();
      failures.pop_front();
      *d = nullptr;
      return hr;
    }
    return m_Real->CreateDevice(a, t, w, b, p, d);
  }

private:
  IDirect3D9 *m_Real;
  // Starts at 1 for the creator, as COM objects do, so a single Release ends it.
  ULONG m_Refs = 1;
};

// A frame whose members and steps a test can reach.
class TestFrame : public CD3DApplication {
public:
  explicit TestFrame(const std::string &commandLine = "") : CD3DApplication(commandLine) {}
  using CD3DApplication::BuildDeviceList;
  using CD3DApplication::CopyToSecondarySwapChains;
  using CD3DApplication::InitDevice;
  using CD3DApplication::m_AdditionalSwapChainCount;
  using CD3DApplication::m_AdditionalSwapChains;
  using CD3DApplication::m_AdapterPresentParameters;
  using CD3DApplication::m_bActive;
  using CD3DApplication::m_bMonitorOff;
  using CD3DApplication::m_bMultiHead;
  using CD3DApplication::m_bReady;
  using CD3DApplication::m_bVSync;
  using CD3DApplication::m_bWindowed;
  using CD3DApplication::m_d3dCaps;
  using CD3DApplication::m_d3dpp;
  using CD3DApplication::m_FrameCounter;
  using CD3DApplication::m_MonitorCountdown;
  using CD3DApplication::m_pD3D;
  using CD3DApplication::m_pd3dDevice;
  using CD3DApplication::m_rcWindowClient;
  using CD3DApplication::m_SceneVisibility;
  using CD3DApplication::m_SelectedAdapter;
  using CD3DApplication::m_UserActivityCount;

  // A count of 0 with no rectangles clears the whole target. Without the depth and stencil flags
  // the 1.0f and 0 have no effect, so no depth buffer is needed.
  HRESULT Render() override {
    ++renders;
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clearColour, 1.0f, 0);
    return S_OK;
  }
  int renders = 0;
  // Differs from black and has three different channels, so a test can tell the picture from the
  // bars and notice swapped channels.
  D3DCOLOR clearColour = D3DCOLOR_XRGB(30, 60, 90);
};

// The main log's text written after the mark taken at construction.
class LogMark {
public:
  // The mark is a length, so it holds as long as the log just grows. If the text became shorter,
  // substr would throw std::out_of_range.
  LogMark() : m_Start(GetMainLog().GetText().size()) {}
  std::string Text() const { return GetMainLog().GetText().substr(m_Start); }
  // The lines after the mark without their time stamps ("hh:mm:ss:mmmm - ").
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = Text();
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      // A last line without a newline is still taken. Text that ends in a newline adds no empty
      // line, because the loop stops once at reaches the size.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      // The stamp is 13 characters and the separator 3, so "12:34:56:0789 - Ready" becomes
      // "Ready". Lines without the separator in that place stay whole, and the size check keeps
      // compare from throwing on short ones.
      if (line.size() >= 16 && line.compare(13, 3, " - ") == 0) line = line.substr(16);
      lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }

private:
  size_t m_Start;
};

}  // namespace frame_testing
