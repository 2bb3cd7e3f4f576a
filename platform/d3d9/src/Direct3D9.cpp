/*
 * Answers Direct3D 9 capability questions from a list of adapter descriptions and creates devices
 * that fit them. Direct3DCreate9 builds one CDirect3D9 around a set of descriptions, and the
 * queries read formats, modes and caps from there. The check methods build on each other:
 * ValidatePresentParameters calls CheckDeviceType and CheckDeviceMultiSampleType, and CreateDevice
 * runs it once per adapter before it constructs a CDevice9. An adapter number out of range gives a
 * null description, which each method handles before reading any field.
 */
#include "Direct3D9.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Adapters.h"
#include "Device.h"
#include "Formats.h"

namespace fernmoor::d3d9 {

namespace {

// The formats a screen mode may have. None of them carries alpha, so an alpha back buffer has to
// be paired with one through MatchesDisplay.
bool IsDisplayFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
         format == D3DFMT_A2R10G10B10;
}

// Back-buffer formats that go with a display format: itself and its form with alpha.
bool MatchesDisplay(D3DFORMAT display, D3DFORMAT backBuffer) {
  // R5G6B5 and A2R10G10B10 pair only with themselves; the two other display formats also accept
  // their alpha twin.
  if (backBuffer == display) return true;
  return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
         (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

// Text longer than the destination is cut, and snprintf still ends it with a null. Passing the
// text through "%s" keeps percent signs in it from being read as format directives.
void CopyString(char *dest, size_t size, const std::string &text) { std::snprintf(dest, size, "%s", text.c_str()); }

// The enumerators from 2 to 16 equal their sample counts, which lets the caller cast them to a
// number. NONE (0) and NONMASKABLE (1) fall outside the range and are handled before this test.
bool IsSampleCount(D3DMULTISAMPLE_TYPE type) { return type >= D3DMULTISAMPLE_2_SAMPLES && type <= D3DMULTISAMPLE_16_SAMPLES; }

}  // namespace

CDirect3D9::CDirect3D9(std::vector<AdapterDesc> adapters) : m_adapters(std::move(adapters)) {}

HRESULT CDirect3D9::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  // Both identifiers give the same pointer, as COM identity requires. The cast matters because the
  // class has a second base, and the caller must receive the address of the interface part.
  if (riid == IID_IUnknown || riid == IID_IDirect3D9) {
    *object = static_cast<IDirect3D9 *>(this);
    // The returned pointer carries its own reference, which the caller gives up with Release.
    AddPublic();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Other types, such as D3DDEVTYPE_SW, make the callers return D3DERR_INVALIDCALL rather than
// D3DERR_NOTAVAILABLE.
bool CDirect3D9::KnownDeviceType(D3DDEVTYPE type) const {
  return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_NULLREF;
}

UINT CDirect3D9::GetAdapterCount() { return AdapterCount(); }

HRESULT CDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *identifier) {
  const AdapterDesc *a = Adapter(adapter);
  // D3DENUM_WHQL_LEVEL is the only flag accepted; any other bit fails the call before the output
  // is touched.
  if (!a || !identifier || (flags & ~D3DENUM_WHQL_LEVEL)) return D3DERR_INVALIDCALL;
  // Clearing first leaves no stale caller bytes behind the ends of the copied strings.
  std::memset(identifier, 0, sizeof *identifier);
  CopyString(identifier->Driver, sizeof identifier->Driver, a->driver);
  CopyString(identifier->Description, sizeof identifier->Description, a->description);
  CopyString(identifier->DeviceName, sizeof identifier->DeviceName, a->deviceName);
  identifier->DriverVersion.QuadPart = a->driverVersion;
  identifier->VendorId = a->vendorId;
  identifier->DeviceId = a->deviceId;
  identifier->SubSysId = a->subSysId;
  identifier->Revision = a->revision;
  identifier->DeviceIdentifier = a->deviceIdentifier;
  identifier->WHQLLevel = (flags & D3DENUM_WHQL_LEVEL) ? 1 : 0;
  return D3D_OK;
}

// Counts with the same format filter as EnumAdapterModes, so the valid mode numbers there run from
// 0 to this count minus 1. An unknown adapter or a format without modes gives 0.
UINT CDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a) return 0;
  return static_cast<UINT>(std::count_if(a->modes.begin(), a->modes.end(),
                                         [format](const D3DDISPLAYMODE &m) { return m.Format == format; }));
}

HRESULT CDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *displayMode) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !displayMode) return D3DERR_INVALIDCALL;
  UINT index = 0;
  for (const D3DDISPLAYMODE &m : a->modes) {
    if (m.Format != format) continue;
    // The index advances only on modes of the wanted format. With modes X8R8G8B8, R5G6B5, X8R8G8B8
    // and a request for X8R8G8B8 mode 1, the first entry has index 0, the second is skipped and
    // the third is returned.
    if (index++ == mode) {
      *displayMode = m;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

HRESULT CDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !mode) return D3DERR_INVALIDCALL;
  *mode = a->desktopMode;
  return D3D_OK;
}

// The adapter format is looked up in the adapter's list, while the back buffer format is judged
// only by whether it pairs with the adapter format.
HRESULT CDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
  if (!IsDisplayFormat(adapterFormat) || !Contains(a->backBufferFormats, adapterFormat)) return D3DERR_NOTAVAILABLE;
  // A window shares the desktop, so its adapter format has to be the current desktop format.
  if (windowed && adapterFormat != a->desktopMode.Format) return D3DERR_NOTAVAILABLE;
  // D3DFMT_UNKNOWN means "use the desktop format", which has a meaning only for a window.
  if (backBufferFormat == D3DFMT_UNKNOWN) return windowed ? D3D_OK : D3DERR_INVALIDCALL;
  if (!MatchesDisplay(adapterFormat, backBufferFormat)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT CDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
  if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  const FormatInfo info = GetFormatInfo(checkFormat);
  // The mask keeps usage bits 15 to 21, the query flags. These can only rule a format out here;
  // one that passes must still satisfy the resource type in the switch below.
  const DWORD queries = usage & 0x003F8000u;
  if (queries) {
    const bool float32 = checkFormat == D3DFMT_R32F || checkFormat == D3DFMT_G32R32F ||
                         checkFormat == D3DFMT_A32B32G32R32F;
    // Vertex textures need vertex shader 3.0 and one of two formats, R32F or A32B32G32R32F.
    if ((queries & D3DUSAGE_QUERY_VERTEXTEXTURE) &&
        !(a->caps.VertexShaderVersion >= D3DVS_VERSION(3, 0) && float32 && checkFormat != D3DFMT_G32R32F))
      return D3DERR_NOTAVAILABLE;
    // The 32-bit float formats can be sampled, but neither filtered nor blended.
    if ((queries & (D3DUSAGE_QUERY_FILTER | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)) && float32)
      return D3DERR_NOTAVAILABLE;
    // sRGB reads and writes are not done: no format offers them.
    if (queries & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE)) return D3DERR_NOTAVAILABLE;
    if ((queries & D3DUSAGE_QUERY_LEGACYBUMPMAP) &&
        !(checkFormat == D3DFMT_V8U8 || checkFormat == D3DFMT_Q8W8V8U8 || checkFormat == D3DFMT_V16U16))
      return D3DERR_NOTAVAILABLE;
  }
  switch (resourceType) {
    case D3DRTYPE_SURFACE:
      // Depth stencil is tested before render target, so a request with both bits is answered from
      // the depth formats alone.
      if (usage & D3DUSAGE_DEPTHSTENCIL) return Contains(a->depthFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
      if (usage & D3DUSAGE_RENDERTARGET)
        return Contains(a->renderTargetFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
      // A plain surface without either usage may have a format from any of the three lists.
      return (Contains(a->textureFormats, checkFormat) || Contains(a->renderTargetFormats, checkFormat) ||
              Contains(a->depthFormats, checkFormat))
                 ? D3D_OK
                 : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE: {
      if (resourceType == D3DRTYPE_CUBETEXTURE && !(a->caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP))
        return D3DERR_NOTAVAILABLE;
      if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_NOTAVAILABLE;
      if (!Contains(a->textureFormats, checkFormat)) return D3DERR_NOTAVAILABLE;
      // A render target texture has to pass both lists, since it is written as a target and later
      // read as a texture.
      if ((usage & D3DUSAGE_RENDERTARGET) && !Contains(a->renderTargetFormats, checkFormat))
        return D3DERR_NOTAVAILABLE;
      if ((usage & D3DUSAGE_DYNAMIC) && !(a->caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES)) return D3DERR_NOTAVAILABLE;
      // D3DOK_NOAUTOGEN is a success code: the texture can be created, only without generated mip
      // levels. It is tested last so that it cannot hide a real refusal.
      if ((usage & D3DUSAGE_AUTOGENMIPMAP) && (!(a->caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) || info.compressed()))
        return D3DOK_NOAUTOGEN;
      return D3D_OK;
    }
    case D3DRTYPE_VERTEXBUFFER:
      return checkFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_INDEXBUFFER:
      if (checkFormat == D3DFMT_INDEX16) return D3D_OK;
      // 16-bit indices reach 65535, so 32-bit ones are offered only if the adapter can address
      // vertices beyond that. A MaxVertexIndex of exactly 0xFFFF is refused.
      return checkFormat == D3DFMT_INDEX32 && a->caps.MaxVertexIndex > 0xFFFF ? D3D_OK : D3DERR_NOTAVAILABLE;
    default:
      return D3DERR_NOTAVAILABLE;
  }
}

// The windowed argument is unnamed because the answer is the same for windows and full screen.
HRESULT CDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSample, DWORD *qualityLevels) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
  // From here on a refusal leaves 0 levels in the output; the earlier D3DERR_INVALIDCALL return
  // leaves it untouched.
  if (qualityLevels) *qualityLevels = 0;
  const bool surfaceOk = Contains(a->renderTargetFormats, surfaceFormat) || Contains(a->depthFormats, surfaceFormat) ||
                         Contains(a->backBufferFormats, surfaceFormat) || surfaceFormat == D3DFMT_A8R8G8B8;
  if (!surfaceOk) return D3DERR_NOTAVAILABLE;
  if (multiSample == D3DMULTISAMPLE_NONE) {
    if (qualityLevels) *qualityLevels = 1;
    return D3D_OK;
  }
  if (multiSample == D3DMULTISAMPLE_NONMASKABLE) {
    if (a->nonMaskableQualityLevels == 0) return D3DERR_NOTAVAILABLE;
    // This is a count of levels, so usable quality values run from 0 to one less.
    if (qualityLevels) *qualityLevels = a->nonMaskableQualityLevels;
    return D3D_OK;
  }
  if (!IsSampleCount(multiSample)) return D3DERR_INVALIDCALL;
  // For example, 6 samples pass the range test but are not a power of two and are unavailable,
  // while 4 pass if maxMultiSample is at least 4.
  const DWORD samples = static_cast<DWORD>(multiSample);
  // Hardware offers the even counts that are powers of two.
  if (samples > a->maxMultiSample || !IsPowerOfTwo(samples)) return D3DERR_NOTAVAILABLE;
  if (qualityLevels) *qualityLevels = 1;
  return D3D_OK;
}

HRESULT CDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
  if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  if (!Contains(a->depthFormats, depthStencilFormat)) return D3DERR_NOTAVAILABLE;
  // The target may be a render target format of the adapter or simply a back buffer format that
  // pairs with the display format.
  if (!Contains(a->renderTargetFormats, renderTargetFormat) && !MatchesDisplay(adapterFormat, renderTargetFormat))
    return D3DERR_NOTAVAILABLE;
  // Adapters without independent bit depths need the depth buffer as deep as the colour buffer.
  if (!(a->caps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS) &&
      GetFormatInfo(renderTargetFormat).bitsPerPixel != GetFormatInfo(depthStencilFormat).bitsPerPixel)
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT CDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) {
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !caps || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
  *caps = a->caps;
  // The stored caps are shared by all device types, so the type asked for is put into the copy.
  caps->DeviceType = type;
  return D3D_OK;
}

HMONITOR CDirect3D9::GetAdapterMonitor(UINT adapter) {
  const AdapterDesc *a = Adapter(adapter);
  return a ? a->monitor : nullptr;
}

// Changes p as it goes, so a failed call may leave some defaults filled in. CreateDevice therefore
// passes copies and leaves the caller's structure alone until everything has succeeded.
HRESULT CDirect3D9::ValidatePresentParameters(UINT adapter, D3DDEVTYPE type, D3DPRESENT_PARAMETERS &p) const {
  const AdapterDesc *a = Adapter(adapter);
  if (!a) return D3DERR_INVALIDCALL;
  // The check methods are non-const because the COM interface declares them so. The two called
  // here only read the object, so dropping const changes nothing.
  auto *self = const_cast<CDirect3D9 *>(this);
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) return D3DERR_INVALIDCALL;
  // The copy swap effect works with a single back buffer. The test comes before the default below,
  // so a count of 0 is accepted and becomes 1.
  if (p.SwapEffect == D3DSWAPEFFECT_COPY && p.BackBufferCount > 1) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (p.Windowed) {
    // The desktop sets the refresh rate of a window, so only 0 is accepted.
    if (p.FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    // A window without a known client area: the stand-in's headless size.
    if (p.BackBufferWidth == 0) p.BackBufferWidth = 640;
    if (p.BackBufferHeight == 0) p.BackBufferHeight = 480;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = a->desktopMode.Format;
    const DWORD interval = p.PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE)
      return D3DERR_INVALIDCALL;
    if (FAILED(self->CheckDeviceType(adapter, type, a->desktopMode.Format, p.BackBufferFormat, TRUE)))
      return D3DERR_NOTAVAILABLE;
  } else {
    // Modes are listed by display format, so an alpha back buffer is looked up under its form
    // without alpha: A8R8G8B8 searches the X8R8G8B8 modes.
    const D3DFORMAT display = p.BackBufferFormat == D3DFMT_A8R8G8B8   ? D3DFMT_X8R8G8B8
                              : p.BackBufferFormat == D3DFMT_A1R5G5B5 ? D3DFMT_X1R5G5B5
                                                                      : p.BackBufferFormat;
    // Size and format must equal a listed mode exactly, so zero sizes get no default in full
    // screen. A refresh rate of 0 accepts whatever rate the mode has.
    const bool modeFound = std::any_of(a->modes.begin(), a->modes.end(), [&](const D3DDISPLAYMODE &m) {
      return m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight && m.Format == display &&
             (p.FullScreen_RefreshRateInHz == 0 || m.RefreshRate == p.FullScreen_RefreshRateInHz);
    });
    if (!modeFound) return D3DERR_INVALIDCALL;
    if (FAILED(self->CheckDeviceType(adapter, type, display, p.BackBufferFormat, FALSE))) return D3DERR_NOTAVAILABLE;
    const DWORD interval = p.PresentationInterval;
    // Intervals are single bits tested against the caps mask. D3DPRESENT_INTERVAL_DEFAULT is 0 and
    // would fail that test, so it is let through separately.
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && !(interval & a->caps.PresentationIntervals)) return D3DERR_INVALIDCALL;
  }
  if (p.BackBufferWidth > 16384 || p.BackBufferHeight > 16384) return D3DERR_INVALIDCALL;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) {
    // Multisampled back buffers are resolved on presentation, and only the discard effect makes no
    // promise about their contents afterwards.
    if (p.SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DERR_INVALIDCALL;
    DWORD levels = 0;
    // Any refusal becomes D3DERR_INVALIDCALL, even where the check itself says
    // D3DERR_NOTAVAILABLE. With 1 level reported, only quality 0 passes.
    if (FAILED(self->CheckDeviceMultiSampleType(adapter, type, p.BackBufferFormat, p.Windowed, p.MultiSampleType,
                                                &levels)) ||
        p.MultiSampleQuality >= levels)
      return D3DERR_INVALIDCALL;
  } else if (p.MultiSampleQuality != 0) {
    return D3DERR_INVALIDCALL;
  }
  if (p.EnableAutoDepthStencil) {
    // A format with neither depth nor stencil bits is a wrong argument; a real depth format the
    // adapter lacks is merely unavailable.
    if (!GetFormatInfo(p.AutoDepthStencilFormat).depth && !GetFormatInfo(p.AutoDepthStencilFormat).stencil)
      return D3DERR_INVALIDCALL;
    if (!Contains(a->depthFormats, p.AutoDepthStencilFormat)) return D3DERR_NOTAVAILABLE;
  }
  if ((p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) && p.MultiSampleType != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT CDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device) {
  // Once this pointer is known to be valid it is set to null, so every later failure leaves the
  // caller with a null device.
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  const AdapterDesc *a = Adapter(adapter);
  if (!a || !params || !KnownDeviceType(type)) return D3DERR_INVALIDCALL;
  const DWORD vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one kind of vertex processing.
  if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      vp != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // Only HAL devices depend on the adapter's hardware transform; the other device types may ask
  // for hardware or mixed processing without it.
  if (type == D3DDEVTYPE_HAL && vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
      !(a->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
    return D3DERR_INVALIDCALL;
  // A pure device requires hardware vertex processing as well as the matching capability bit.
  if ((behaviorFlags & D3DCREATE_PUREDEVICE) &&
      (vp != D3DCREATE_HARDWARE_VERTEXPROCESSING || !(a->caps.DevCaps & D3DDEVCAPS_PUREDEVICE)))
    return D3DERR_INVALIDCALL;
  std::vector<D3DPRESENT_PARAMETERS> all;
  if (behaviorFlags & D3DCREATE_ADAPTERGROUP_DEVICE) {
    // One set of parameters per adapter of the group, the master's first; full screen only.
    if (a->masterAdapter != adapter || a->refuseAdapterGroupDevice) return D3DERR_NOTAVAILABLE;
    // The caller's params must then be an array with at least this many elements, in group order.
    const UINT groupSize = a->caps.NumberOfAdaptersInGroup;
    for (UINT i = 0; i < groupSize; ++i) {
      if (params[i].Windowed) return D3DERR_INVALIDCALL;
      all.push_back(params[i]);
    }
  } else {
    all.push_back(*params);
  }
  // Full screen needs a window to take over, either the focus window or the device window of the
  // first parameter set.
  if (!focusWindow && !all[0].hDeviceWindow && !all[0].Windowed) return D3DERR_INVALIDCALL;
  UINT member = 0;
  for (D3DPRESENT_PARAMETERS &p : all) {
    UINT memberAdapter = adapter;
    if (member > 0) {
      // Starts as an impossible adapter number. If no adapter has this master and this index in
      // the group, validation receives it and returns D3DERR_INVALIDCALL.
      memberAdapter = AdapterCount();
      for (UINT i = 0; i < AdapterCount(); ++i)
        if (m_adapters[i].masterAdapter == adapter && m_adapters[i].indexInGroup == member) memberAdapter = i;
    }
    const HRESULT hr = ValidatePresentParameters(memberAdapter, type, p);
    if (FAILED(hr)) return hr;
    ++member;
  }
  // Asked only after validation, so bad parameters report their own error first, and before
  // construction, so there is no device to release.
  const HRESULT injected = TakeCreateDeviceFailure();
  if (FAILED(injected)) return injected;
  auto *created = new CDevice9(this, adapter, type, focusWindow, behaviorFlags, all);
  // Direct3D writes the sizes and formats it chose back into the caller's parameters.
  if (behaviorFlags & D3DCREATE_ADAPTERGROUP_DEVICE)
    for (size_t i = 0; i < all.size(); ++i) params[i] = all[i];
  else
    *params = all[0];
  *device = created;
  return D3D_OK;
}

}  // namespace fernmoor::d3d9

using fernmoor::d3d9::CDirect3D9;

// Each successful call makes a new object with adapter descriptions of its own; a version mismatch
// returns null.
IDirect3D9 *WINAPI Direct3DCreate9(UINT sdkVersion) {
  // The debug runtime's flag (top bit) is accepted alongside the version.
  if ((sdkVersion & 0x7FFFFFFFu) != D3D_SDK_VERSION) return nullptr;
  return new CDirect3D9(fernmoor::d3d9::SnapshotAdapters());
}
