/*
 * Keeps a copy of the Direct3D 9 render, texture-stage and sampler states, so that a set which
 * changes nothing is not sent to the device and changes can be undone. The setters compare with
 * the cache, note the old value in the current level, then update device and cache; PopStates
 * plays a level's notes back. SetDevice fills the cache with defaults, and ResetDevice runs it
 * again after a reset. The same object tracks transforms, a clip plane, objects to notify of a
 * device loss and estimated memory totals.
 */
#include "Engine/Graphics/RenderDevice.h"

#include <algorithm>
#include <cstring>

#include <dxerr.h>

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Utils/Assert.h"
#include "Engine/Utils/Log.h"

namespace {

// Float-valued states travel in a DWORD as raw bits, so the table needs the bit pattern of the
// float, not the integer 1.
constexpr DWORD kOne = 0x3F800000;  // 1.0f

struct DefaultState {
  D3DRENDERSTATETYPE state;
  DWORD value;
};

// What the device holds after creation and after every reset.
constexpr DefaultState kDefaultRenderStates[] = {
    {D3DRS_ZENABLE, 1}, {D3DRS_FILLMODE, 3}, {D3DRS_SHADEMODE, 2}, {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_LASTPIXEL, 1}, {D3DRS_SRCBLEND, 2}, {D3DRS_DESTBLEND, 1},
    {D3DRS_CULLMODE, 3}, {D3DRS_ZFUNC, 4}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, 8},
    {D3DRS_DITHERENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_FOGENABLE, 0}, {D3DRS_SPECULARENABLE, 0},
    {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGTABLEMODE, 0}, {D3DRS_FOGSTART, kOne}, {D3DRS_FOGEND, kOne},
    {D3DRS_FOGDENSITY, kOne}, {D3DRS_RANGEFOGENABLE, 0}, {D3DRS_STENCILENABLE, 0}, {D3DRS_STENCILFAIL, 1},
    {D3DRS_STENCILZFAIL, 1}, {D3DRS_STENCILPASS, 1}, {D3DRS_STENCILFUNC, 8}, {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFF}, {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0}, {D3DRS_WRAP1, 0}, {D3DRS_WRAP2, 0}, {D3DRS_WRAP3, 0}, {D3DRS_WRAP4, 0}, {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0}, {D3DRS_WRAP7, 0}, {D3DRS_CLIPPING, 1}, {D3DRS_LIGHTING, 1}, {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, 0}, {D3DRS_COLORVERTEX, 1}, {D3DRS_LOCALVIEWER, 1}, {D3DRS_NORMALIZENORMALS, 0},
    {D3DRS_DIFFUSEMATERIALSOURCE, 1}, {D3DRS_SPECULARMATERIALSOURCE, 2}, {D3DRS_AMBIENTMATERIALSOURCE, 0},
    {D3DRS_EMISSIVEMATERIALSOURCE, 0}, {D3DRS_VERTEXBLEND, 0}, {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_POINTSIZE, kOne},
    {D3DRS_POINTSIZE_MIN, kOne}, {D3DRS_POINTSPRITEENABLE, 0}, {D3DRS_POINTSCALEENABLE, 0},
    {D3DRS_POINTSCALE_A, kOne}, {D3DRS_POINTSCALE_B, kOne}, {D3DRS_POINTSCALE_C, kOne},
    {D3DRS_MULTISAMPLEANTIALIAS, 1}, {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE}, {D3DRS_POINTSIZE_MAX, 0}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_TWEENFACTOR, 0}, {D3DRS_BLENDOP, 1}, {D3DRS_DEPTHBIAS, 0},
};

}  // namespace

CRenderDevice::CRenderDevice() {
  for (D3DXMATRIX *m : {&m_OtherTransform, &m_View, &m_World, &m_Projection, &m_World1, &m_World2, &m_World3})
    D3DXMatrixIdentity(m);
  for (auto &m : m_TextureTransforms) D3DXMatrixIdentity(&m);
  for (int level = 0; level < LEVEL_COUNT; ++level) {
    // A level notes each state at most once, so with this capacity push_back never has to
    // reallocate while states are being set.
    m_TextureStageSaves[level].reserve(STAGE_COUNT * STAGE_STATE_COUNT + 1);
    m_SamplerSaves[level].reserve(STAGE_COUNT * SAMPLER_STATE_COUNT + 1);
    m_RenderSaves[level].reserve(RENDER_STATE_COUNT + 1);
  }
}

CRenderDevice *CRenderDevice::Instance() {
  // Kept until the process ends: device objects unregister from it during static destruction.
  static CRenderDevice *instance = new CRenderDevice();
  return instance;
}

// Writes the cache only and sends nothing to the device, so it is right just when the device
// itself holds its defaults. Open levels and their notes are left alone.
void CRenderDevice::LoadDefaultStates() {
  for (const auto &entry : kDefaultRenderStates) m_RenderStates[entry.state] = entry.value;
  for (int stage = 0; stage < STAGE_COUNT; ++stage) {
    DWORD *s = &m_TextureStageStates[stage * STAGE_STATE_COUNT];
    // Only stage 0 is active by default; D3DTOP_DISABLE as the colour operation of stage 1 ends
    // the blending cascade there.
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_BUMPENVMAT00] = 0;
    s[D3DTSS_BUMPENVMAT01] = 0;
    s[D3DTSS_BUMPENVMAT10] = 0;
    s[D3DTSS_BUMPENVMAT11] = 0;
    s[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
    s[D3DTSS_BUMPENVLSCALE] = 0;
    s[D3DTSS_BUMPENVLOFFSET] = 0;
    s[D3DTSS_TEXTURETRANSFORMFLAGS] = 0;
    s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    s[D3DTSS_RESULTARG] = D3DTA_CURRENT;

    DWORD *p = &m_SamplerStates[stage * SAMPLER_STATE_COUNT];
    p[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    p[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    p[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    p[D3DSAMP_BORDERCOLOR] = 0;
    p[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    p[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    p[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    p[D3DSAMP_MIPMAPLODBIAS] = 0;
    p[D3DSAMP_MAXMIPLEVEL] = 0;
    p[D3DSAMP_MAXANISOTROPY] = kOne;
    p[D3DSAMP_SRGBTEXTURE] = 0;
    p[D3DSAMP_ELEMENTINDEX] = 0;
    p[D3DSAMP_DMAPOFFSET] = 0;
  }
}

// The pointer is stored without AddRef. The device must be new or freshly reset: a state that
// differs from the defaults would stay wrong, because setting the default value would match the
// cache and be dropped.
void CRenderDevice::SetDevice(IDirect3DDevice9 *device) {
  m_Device = device;
  LoadDefaultStates();
}

// In a fresh level with D3DRS_ALPHAREF at 0, setting 5 notes the 0, and setting 9 afterwards notes
// nothing more, so PopStates goes back to 0.
void CRenderDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  const auto index = static_cast<unsigned>(state);
  // States beyond the cache go straight to the device: they are sent every time and PopStates does
  // not restore them.
  if (index >= RENDER_STATE_COUNT) {
    if (m_Device) m_Device->SetRenderState(state, value);
    return;
  }
  if (m_RenderStates[index] == value) return;
  if (!m_RenderRecorded[m_CurrentLevel][index]) {
    m_RenderRecorded[m_CurrentLevel][index] = true;
    m_RenderSaves[m_CurrentLevel].push_back(RenderSave{index, m_RenderStates[index]});
  }
  if (m_Device) m_Device->SetRenderState(state, value);
  m_RenderStates[index] = value;
}

namespace {
// The first change of a stage or sampler state in the open level records its old value; false when the
// cached value already equals the new one.
template <size_t N>
bool NoteStageChange(DWORD *cache, bool (&recorded)[N], std::vector<CRenderDevice::StageSave> &saves, unsigned index,
                     DWORD stage, unsigned type, DWORD value) {
  if (cache[index] == value) return false;
  if (!recorded[index]) {
    recorded[index] = true;
    saves.push_back(CRenderDevice::StageSave{stage, type, cache[index]});
  }
  cache[index] = value;
  return true;
}
}  // namespace

void CRenderDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  const auto t = static_cast<unsigned>(type);
  // Unlike an uncached render state, a stage or type outside the cache is dropped and reaches
  // neither cache nor device.
  if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT) return;
  if (NoteStageChange(m_TextureStageStates, m_TextureStageRecorded[m_CurrentLevel], m_TextureStageSaves[m_CurrentLevel],
                      stage * STAGE_STATE_COUNT + t, stage, t, value) &&
      m_Device)
    m_Device->SetTextureStageState(stage, type, value);
}

void CRenderDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  const auto t = static_cast<unsigned>(type);
  if (sampler >= STAGE_COUNT || t >= SAMPLER_STATE_COUNT) return;
  if (NoteStageChange(m_SamplerStates, m_SamplerRecorded[m_CurrentLevel], m_SamplerSaves[m_CurrentLevel],
                      sampler * SAMPLER_STATE_COUNT + t, sampler, t, value) &&
      m_Device)
    m_Device->SetSamplerState(sampler, type, value);
}

void CRenderDevice::PushStates() {
  // Level 0 is the base and is never popped, so LEVEL_COUNT - 1 levels can be open at once.
  if (m_CurrentLevel + 1 >= LEVEL_COUNT) {
    CLog::Print("ERROR: CRenderDevice::PushStates: more than %d save levels; the level is not opened\n",
                LEVEL_COUNT - 1);
    return;
  }
  ++m_CurrentLevel;
  // Flags from the last use of this level must go, or a state noted then would not be noted now
  // and PopStates would leave it changed.
  std::memset(m_RenderRecorded[m_CurrentLevel], 0, sizeof(m_RenderRecorded[m_CurrentLevel]));
  std::memset(m_TextureStageRecorded[m_CurrentLevel], 0, sizeof(m_TextureStageRecorded[m_CurrentLevel]));
  std::memset(m_SamplerRecorded[m_CurrentLevel], 0, sizeof(m_SamplerRecorded[m_CurrentLevel]));
  m_RenderSaves[m_CurrentLevel].clear();
  m_TextureStageSaves[m_CurrentLevel].clear();
  m_SamplerSaves[m_CurrentLevel].clear();
}

// Undoes only the innermost level. The outer level needs no note of what happened here, as each
// state returns to the value it had when this level opened.
void CRenderDevice::PopStates() {
  if (m_CurrentLevel == 0) {
    CLog::Print("ERROR: CRenderDevice::PopStates without a matching PushStates\n");
    return;
  }
  // Restoring writes the caches directly, so nothing is recorded in the outer level. The setters saved
  // only states inside the caches.
  for (const RenderSave &save : m_RenderSaves[m_CurrentLevel]) {
    FM_ASSERT(save.state < DWORD(RENDER_STATE_COUNT));
    // The state may have been set back by a setter since it was noted, and then the device needs
    // no call.
    if (m_RenderStates[save.state] == save.value) continue;
    if (m_Device) m_Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(save.state), save.value);
    m_RenderStates[save.state] = save.value;
  }
  for (const StageSave &save : m_TextureStageSaves[m_CurrentLevel]) {
    FM_ASSERT(save.stage < DWORD(STAGE_COUNT) && save.type < DWORD(STAGE_STATE_COUNT));
    DWORD &cached = m_TextureStageStates[save.stage * STAGE_STATE_COUNT + save.type];
    if (cached == save.value) continue;
    if (m_Device)
      m_Device->SetTextureStageState(save.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(save.type), save.value);
    cached = save.value;
  }
  for (const StageSave &save : m_SamplerSaves[m_CurrentLevel]) {
    FM_ASSERT(save.stage < DWORD(STAGE_COUNT) && save.type < DWORD(SAMPLER_STATE_COUNT));
    DWORD &cached = m_SamplerStates[save.stage * SAMPLER_STATE_COUNT + save.type];
    if (cached == save.value) continue;
    if (m_Device) m_Device->SetSamplerState(save.stage, static_cast<D3DSAMPLERSTATETYPE>(save.type), save.value);
    cached = save.value;
  }
  // Lowered last, because the loops above read the lists of the level being closed.
  --m_CurrentLevel;
}

// World matrices 0 to 3 have the values 256 to 259, and D3DTS_TEXTURE0 + 2 maps to
// m_TextureTransforms[2]. Every other type shares m_OtherTransform, so that slot holds only the
// last one set.
D3DXMATRIX *CRenderDevice::GetTransformSlot(D3DTRANSFORMSTATETYPE type) {
  const int t = static_cast<int>(type);
  if (t == D3DTS_VIEW) return &m_View;
  if (t == D3DTS_PROJECTION) return &m_Projection;
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &m_TextureTransforms[t - D3DTS_TEXTURE0];
  if (t == 256) return &m_World;
  if (t == 257) return &m_World1;
  if (t == 258) return &m_World2;
  if (t == 259) return &m_World3;
  return &m_OtherTransform;
}

void CRenderDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix) {
  if (!matrix) return;
  *static_cast<D3DMATRIX *>(GetTransformSlot(type)) = *matrix;
  if (m_Device) m_Device->SetTransform(type, matrix);
  // The clip-space plane is derived from view and projection, so UpdateClipPlane has to work it
  // out again; world matrices do not enter into it.
  if (type == D3DTS_VIEW || type == D3DTS_PROJECTION) m_ClipPlaneStale = true;
}

// Loads plane 0 in the space the current pipeline expects: clip space with a vertex shader, world
// space without one. Call it after the shader and the view and projection matrices are set. It
// returns true only when a clip-space plane replaces a world-space one left by the last load.
bool CRenderDevice::UpdateClipPlane() {
  if ((m_RenderStates[D3DRS_CLIPPLANEENABLE] & 1) == 0 || !m_Device) return false;
  IDirect3DVertexShader9 *shader = nullptr;
  m_Device->GetVertexShader(&shader);
  if (shader) {
    // GetVertexShader adds a reference; only whether a shader is bound matters here, so it is
    // given back at once.
    shader->Release();
    const bool wasWorld = m_WorldClipPlaneLoaded;
    // Code that changes m_WorldClipPlane must set m_ClipPlaneStale too, or the old clip-space
    // plane is loaded again.
    if (m_ClipPlaneStale) {
      D3DXMATRIX viewProjection;
      D3DXMatrixMultiply(&viewProjection, &m_View, &m_Projection);
      D3DXMATRIX inverse;
      D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
      D3DXMATRIX inverseTranspose;
      // D3DXPlaneTransform needs the inverse transpose of the matrix that moves points. If view
      // times projection only doubles x, the plane x = 1, written (1, 0, 0, -1), becomes (0.5, 0,
      // 0, -1), which is zero at x = 2, where its points have gone.
      D3DXMatrixTranspose(&inverseTranspose, &inverse);
      D3DXPLANE world(m_WorldClipPlane[0], m_WorldClipPlane[1], m_WorldClipPlane[2], m_WorldClipPlane[3]);
      D3DXPLANE clip;
      D3DXPlaneTransform(&clip, &world, &inverseTranspose);
      m_ClipPlane[0] = clip.a;
      m_ClipPlane[1] = clip.b;
      m_ClipPlane[2] = clip.c;
      m_ClipPlane[3] = clip.d;
      m_ClipPlaneStale = false;
    }
    m_Device->SetClipPlane(0, m_ClipPlane);
    m_WorldClipPlaneLoaded = false;
    return wasWorld;
  }
  m_Device->SetClipPlane(0, m_WorldClipPlane);
  m_WorldClipPlaneLoaded = true;
  return false;
}

// Stores a bare pointer and does not check for duplicates: an object added twice is notified
// twice. It must be removed before it is destroyed.
void CRenderDevice::AddDeviceObject(CDeviceObject *object) { m_DeviceObjects.push_back(object); }

void CRenderDevice::RemoveDeviceObject(CDeviceObject *object) {
  m_DeviceObjects.erase(std::remove(m_DeviceObjects.begin(), m_DeviceObjects.end(), object), m_DeviceObjects.end());
}

// Reset fails while resources in D3DPOOL_DEFAULT are still held, so the registered objects let go
// first. They get no call after success, so an object has to rebuild on demand, as
// CManagedTexture::GetTexture does.
bool CRenderDevice::ResetDevice(D3DPRESENT_PARAMETERS *presentParameters) {
  // A notified object may unregister itself, so walk a copy.
  const std::vector<CDeviceObject *> objects = m_DeviceObjects;
  // A handler may unregister its own object but must not delete one still to be visited, whose
  // pointer stays in the copy.
  for (CDeviceObject *object : objects) object->OnLostDevice();
  if (!m_Device) return false;
  D3DDISPLAYMODE mode{};
  m_Device->GetDisplayMode(0, &mode);
  const HRESULT hr = m_Device->Reset(presentParameters);
  if (FAILED(hr)) {
    CLog::Print("FAILED to reset device: %s\n", DXGetErrorStringA(hr));
    // Slows down a caller that keeps retrying while the device cannot be reset yet.
    Sleep(500);
    return false;
  }
  // Reset puts the device states back to their defaults, so the cache is reloaded to agree.
  SetDevice(m_Device);
  return true;
}

HRESULT CRenderDevice::CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format,
                                                 IDirect3DTexture9 **texture) {
  const HRESULT hr = D3DXCreateTexture(m_Device, width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, texture);
  if (SUCCEEDED(hr) && texture && *texture) {
    const auto bytes = static_cast<int32_t>(GetTextureMemorySize(*texture));
    m_TotalMemory += bytes;
    m_CreatedTextureMemory += bytes;
  }
  return hr;
}

HRESULT CRenderDevice::CreateLogoTexture(D3DXIMAGE_INFO *info) {
  SAFE_RELEASE(m_LogoTexture);
  const HRESULT hr = D3DXCreateTextureFromFileExA(m_Device, "logo.jpg", D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, info,
                                                  nullptr, &m_LogoTexture);
  if (SUCCEEDED(hr) && m_LogoTexture) {
    const auto bytes = static_cast<int32_t>(GetTextureMemorySize(m_LogoTexture));
    m_TotalMemory += bytes;
    m_LoadedTextureMemory += bytes;
  }
  return hr;
}

// With a null module handle the resource is looked up in the executable of the process. The size
// counts as loaded memory, the total that ReleaseCountedTexture lowers.
HRESULT CRenderDevice::CreateTextureFromResource(const char *name, D3DXIMAGE_INFO *info, IDirect3DTexture9 **texture) {
  const HRESULT hr = D3DXCreateTextureFromResourceExA(m_Device, nullptr, name, D3DX_DEFAULT_NONPOW2,
                                                      D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr, texture);
  if (SUCCEEDED(hr) && texture && *texture) {
    const auto bytes = static_cast<int32_t>(GetTextureMemorySize(*texture));
    m_TotalMemory += bytes;
    m_LoadedTextureMemory += bytes;
  }
  return hr;
}

namespace {
// Block-compressed formats store blocks of 4 x 4 pixels, 16 bytes each for DXT2 to DXT5 and 8
// bytes for DXT1. A 256 x 256 level is 65536 bytes as DXT5 and 32768 as DXT1.
UINT LevelBytes(const D3DSURFACE_DESC &desc) {
  switch (desc.Format) {
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return desc.Width * desc.Height;
    case D3DFMT_DXT1:
      return (desc.Height * desc.Width / 16) * 8;
    default:
      return desc.Width * desc.Height * CRenderDevice::GetBytesPerPixel(desc.Format);
  }
}
}  // namespace

UINT CRenderDevice::GetTextureMemorySize(IDirect3DTexture9 *texture) {
  if (!texture) return 0;
  UINT total = 0;
  const DWORD levels = texture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(texture->GetLevelDesc(level, &desc))) total += LevelBytes(desc);
  }
  return total;
}

UINT CRenderDevice::GetCubeTextureMemorySize(IDirect3DCubeTexture9 *texture) {
  if (!texture) return 0;
  UINT total = 0;
  const DWORD levels = texture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(texture->GetLevelDesc(level, &desc))) total += LevelBytes(desc);
  }
  // The six faces have the same levels and sizes, so the sum for one face is multiplied.
  return total * 6;
}

UINT CRenderDevice::GetBytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_G16R16F:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R16F:
      return 2;
    default:
      // An unlisted format counts as 0 bytes, so its textures leave the totals unchanged both when
      // added and when subtracted.
      return 0;
  }
}

void CRenderDevice::SubtractVertexBufferMemory(UINT bytes) {
  m_VertexBufferMemory -= static_cast<int32_t>(bytes);
  m_TotalMemory -= static_cast<int32_t>(bytes);
}

void CRenderDevice::SubtractIndexBufferMemory(UINT bytes) {
  m_IndexBufferMemory -= static_cast<int32_t>(bytes);
  m_TotalMemory -= static_cast<int32_t>(bytes);
}

// Meant for textures from the loading functions, since render targets are counted in
// m_CreatedTextureMemory instead. The size is measured before Release, after which the texture may
// no longer exist.
void CRenderDevice::ReleaseCountedTexture(IDirect3DTexture9 *&texture) {
  if (!texture) return;
  const auto bytes = static_cast<int32_t>(GetTextureMemorySize(texture));
  m_TotalMemory -= bytes;
  m_LoadedTextureMemory -= bytes;
  texture->Release();
  texture = nullptr;
}
