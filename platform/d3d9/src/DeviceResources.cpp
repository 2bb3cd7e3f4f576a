// Resource creation and the copies between surfaces.
#include <algorithm>

#include "Adapters.h"
#include "Device.h"

namespace fernmoor::d3d9 {

namespace {

// Scratch textures and surfaces created on their own are held to this limit on either side.
// Textures in other pools are held to the maximum sizes in the device caps instead.
constexpr UINT kMaxSurfaceSize = 16384;

// This works as a range test because the D3DPOOL values are consecutive, from DEFAULT at 0 through
// MANAGED and SYSTEMMEM to SCRATCH at 3. A number cast to D3DPOOL that lies outside them is
// refused.
bool ValidPool(D3DPOOL pool) { return pool >= D3DPOOL_DEFAULT && pool <= D3DPOOL_SCRATCH; }

// Both comparisons of left with right and top with bottom are strict, so an empty or reversed
// rectangle fails even when its corners lie on the surface. The copy methods rely on this and do
// not test for empty areas themselves.
bool RectInside(const RECT &r, const CSurface9 &s) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         r.right <= static_cast<LONG>(s.Width()) && r.bottom <= static_cast<LONG>(s.Height());
}

// The right and bottom edges are exclusive, so rectangles that merely touch do not overlap. With x
// ranges 0 to 10 and 10 to 20, a.left < b.right holds but b.left < a.right is 10 < 10, and the
// result is false.
bool Overlap(const RECT &a, const RECT &b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds up the bytes of one mip chain, a single face for a cube. The total is 64 bits wide so that
// large chains do not wrap.
UINT64 LevelChainBytes(D3DFORMAT format, UINT width, UINT height, UINT levels) {
  UINT64 total = 0;
  for (UINT i = 0; i < levels; ++i) {
    total += FormatLevelBytes(format, width, height);
    // Each side halves, rounds down and stops at 1, so a narrow texture keeps valid sizes to the
    // end of its chain. A size of 8 by 2 with four levels counts 8x2, 4x1, 2x1 and 1x1.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return total;
}

}  // namespace

// Just three usage bits reach the adapter query. D3DUSAGE_AUTOGENMIPMAP is masked out because a
// lack of it must not refuse the texture: ResolveLevels drops the flag later and still reports
// success.
bool CDevice9::SupportsTextureFormat(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const {
  const HRESULT hr = m_d3d->CheckDeviceFormat(m_adapterIndex, m_type, m_adapter.desktopMode.Format,
                                              usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL |
                                                       D3DUSAGE_DYNAMIC),
                                              type, format);
  return SUCCEEDED(hr);
}

// Holds the pool and usage rules that 2D and cube textures share. The caller passes the usage bits
// its resource type may have, and a single bit outside them refuses the call. CreateCubeTexture
// leaves D3DUSAGE_DEPTHSTENCIL out of its set, so a depth cube already fails here.
HRESULT CDevice9::CheckTexturePool(D3DPOOL pool, DWORD usage, DWORD allowedUsage) const {
  if (!ValidPool(pool) || (usage & ~allowedUsage)) return D3DERR_INVALIDCALL;
  // Render targets and depth buffers exist in the default pool alone. The methods that later
  // accept a surface as a target can therefore test its usage without looking at its pool.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && (pool == D3DPOOL_MANAGED || pool == D3DPOOL_SCRATCH)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && pool == D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Levels 0 means the full chain (one level without mipmap support); automatic mipmaps show one
// level, and fall back to none with D3DOK_NOAUTOGEN where the adapter cannot make them.
HRESULT CDevice9::ResolveLevels(UINT width, UINT height, D3DPOOL pool, const FormatInfo &info, DWORD mipCap,
                                UINT *levels, DWORD *usage, HRESULT *success) const {
  // The longest chain this size can have, and so the upper bound for a request outside the
  // automatic mipmap path.
  const UINT full = FullMipCount(width, height);
  // Scratch textures are not limited by the adapter, so they may have mipmaps whatever the caps
  // say. The caller chooses the cap bit because 2D and cube textures have separate ones.
  const bool mips = (m_caps.TextureCaps & mipCap) || pool == D3DPOOL_SCRATCH;
  if (*usage & D3DUSAGE_AUTOGENMIPMAP) {
    // With automatic mipmaps a request for 0 or 1 levels ends as 1, and a larger count is an
    // error. The same branch returns early, so the chain checks below do not apply to it.
    if (*levels > 1) return D3DERR_INVALIDCALL;
    *levels = 1;
    // The fallback clears the usage bit as well as setting the success code. The texture is then
    // created as an ordinary one-level texture, and UpdateTexture, which reads that bit, treats it
    // as such.
    if (!(m_caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) || info.compressed()) {
      *usage &= ~D3DUSAGE_AUTOGENMIPMAP;
      *success = D3DOK_NOAUTOGEN;
    }
    // D3D_OK here means that the arguments are acceptable. The fallback code travels separately
    // through success, and the caller returns it once the texture exists.
    return D3D_OK;
  }
  // Resolve 0 before the range check below, which would let 0 through and leave the texture
  // without a level.
  if (*levels == 0) *levels = mips ? full : 1;
  if (*levels > full || (*levels > 1 && !mips)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// The checks run from plain argument errors through pool and usage to format and adapter limits,
// and memory is reserved after them. A refused call therefore leaves no reservation behind, and
// *texture stays null.
HRESULT CDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9 **texture, HANDLE *sharedHandle) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Shared handles are not supported, so passing a pointer for one is an error whatever it points
  // to.
  if (sharedHandle || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  // A refusal is passed on with its own code, which need not be D3DERR_INVALIDCALL, and it takes
  // precedence over pool and format errors.
  if (const HRESULT refused = TextureRefusal(width, height); FAILED(refused)) return refused;
  HRESULT hr = CheckTexturePool(pool, usage,
                                D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC |
                                    D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP);
  if (FAILED(hr)) return hr;
  const FormatInfo info = GetFormatInfo(format);
  if (!info.known()) return D3DERR_INVALIDCALL;
  // Scratch textures cannot be bound by SetTexture, so the adapter's size, format and shape limits
  // are skipped for them and the fixed size limit applies.
  if (pool != D3DPOOL_SCRATCH) {
    if (width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    if (!SupportsTextureFormat(format, usage, D3DRTYPE_TEXTURE)) return D3DERR_INVALIDCALL;
    const bool pow2 = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    // The POW2 cap alone forbids other sizes. Together with NONPOW2CONDITIONAL it permits them
    // without mipmaps.
    if (!pow2 && (m_caps.TextureCaps & D3DPTEXTURECAPS_POW2)) {
      if (!(m_caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) return D3DERR_INVALIDCALL;
      // This must look at the count as the caller gave it, before ResolveLevels replaces a 0. On
      // such an adapter a 640 by 480 texture passes with levels 1, while levels 0 asks for the
      // full chain and is refused.
      if (levels != 1) return D3DERR_INVALIDCALL;
    }
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height) return D3DERR_INVALIDCALL;
  } else if (width > kMaxSurfaceSize || height > kMaxSurfaceSize) {
    return D3DERR_INVALIDCALL;
  }
  HRESULT success = D3D_OK;
  // levels and usage are the method's own parameters and are rewritten in place, so the size
  // calculation and the constructor below see the resolved values.
  hr = ResolveLevels(width, height, pool, info, D3DPTEXTURECAPS_MIPMAP, &levels, &usage, &success);
  if (FAILED(hr)) return hr;
  // The default pool is the one charged against video memory. For the others the amount is 0,
  // which still goes through the same reservation call.
  const UINT64 bytes = pool == D3DPOOL_DEFAULT ? LevelChainBytes(format, width, height, levels) : 0;
  hr = ReserveVideoMemory(bytes);
  if (FAILED(hr)) return hr;
  // The object is given the reserved amount along with its description. The two must stay equal if
  // the calculation above is changed.
  auto *created = new CTexture9(this, width, height, levels, usage, format, pool, bytes);
  created->Register();
  *texture = created;
  // Returns success rather than hr, so that D3DOK_NOAUTOGEN reaches the caller. It is a success
  // code, and the texture is valid when it is returned.
  return success;
}

// Follows the same order as CreateTexture, with a single edge length for both sides of a face.
HRESULT CDevice9::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9 **texture, HANDLE *sharedHandle) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (sharedHandle || edge == 0) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckTexturePool(pool, usage, D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP);
  if (FAILED(hr)) return hr;
  const FormatInfo info = GetFormatInfo(format);
  if (!info.known()) return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_SCRATCH) {
    if (!(m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_INVALIDCALL;
    // Faces are square, so one comparison with the maximum width covers both sides.
    if (edge > m_caps.MaxTextureWidth) return D3DERR_INVALIDCALL;
    if (!SupportsTextureFormat(format, usage, D3DRTYPE_CUBETEXTURE)) return D3DERR_INVALIDCALL;
    // Cube maps have their own power-of-two cap, and no conditional exception is made for a cube
    // with one level.
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) && !IsPowerOfTwo(edge)) return D3DERR_INVALIDCALL;
  } else if (edge > kMaxSurfaceSize) {
    return D3DERR_INVALIDCALL;
  }
  HRESULT success = D3D_OK;
  hr = ResolveLevels(edge, edge, pool, info, D3DPTEXTURECAPS_MIPCUBEMAP, &levels, &usage, &success);
  if (FAILED(hr)) return hr;
  // LevelChainBytes covers one face, so the six faces multiply it. A cube with edge 4 and three
  // levels counts 4x4, 2x2 and 1x1 six times over.
  const UINT64 bytes = pool == D3DPOOL_DEFAULT ? 6 * LevelChainBytes(format, edge, edge, levels) : 0;
  hr = ReserveVideoMemory(bytes);
  if (FAILED(hr)) return hr;
  auto *created = new CCubeTexture9(this, edge, levels, usage, format, pool, bytes);
  created->Register();
  *texture = created;
  return success;
}

HRESULT CDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9 **buffer, HANDLE *sharedHandle) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  constexpr DWORD kAllowed = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                             D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;
  // Scratch is a valid pool for textures but not for buffers, so it is excluded after the general
  // pool test.
  if (sharedHandle || length == 0 || (usage & ~kAllowed) || !ValidPool(pool) || pool == D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // An fvf of 0 means the buffer is not tied to a vertex format, and the length is then free.
  // Otherwise the format must give a size and the buffer must hold at least one whole vertex: with
  // 16 bytes per vertex, a length of 12 is refused and 16 passes.
  if (fvf != 0) {
    const UINT vertexSize = FvfVertexSize(fvf);
    if (vertexSize == 0 || length < vertexSize) return D3DERR_INVALIDCALL;
  }
  const UINT64 bytes = pool == D3DPOOL_DEFAULT ? length : 0;
  const HRESULT hr = ReserveVideoMemory(bytes);
  if (FAILED(hr)) return hr;
  auto *created = new CVertexBuffer9(this, length, usage, fvf, pool, bytes);
  created->Register();
  *buffer = created;
  return D3D_OK;
}

HRESULT CDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9 **buffer, HANDLE *sharedHandle) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  constexpr DWORD kAllowed = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                             D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;
  if (sharedHandle || length == 0 || (usage & ~kAllowed) || !ValidPool(pool) || pool == D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  // An adapter whose highest vertex index fits in 16 bits cannot use 32-bit indices, so such a
  // buffer is refused at creation instead of at draw time.
  if (format == D3DFMT_INDEX32 && m_caps.MaxVertexIndex <= 0xFFFF) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  const UINT64 bytes = pool == D3DPOOL_DEFAULT ? length : 0;
  const HRESULT hr = ReserveVideoMemory(bytes);
  if (FAILED(hr)) return hr;
  auto *created = new CIndexBuffer9(this, length, usage, format, pool, bytes);
  created->Register();
  *buffer = created;
  return D3D_OK;
}

// A render target made here is in the default pool by definition, which is why there is no pool
// argument and the video memory charge is unconditional.
HRESULT CDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                     DWORD quality, BOOL lockable, IDirect3DSurface9 **surface,
                                     HANDLE *sharedHandle) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (sharedHandle || width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize)
    return D3DERR_INVALIDCALL;
  // Back buffer formats count as well as the listed render target formats. A format in either list
  // is enough.
  if (!Contains(m_adapter.renderTargetFormats, format) && !Contains(m_adapter.backBufferFormats, format))
    return D3DERR_INVALIDCALL;
  DWORD levels = 0;
  // On success levels holds the number of quality levels, and quality is an index below it. With 4
  // levels, 3 is the highest accepted value. As levels starts at 0, quality 0 also fails if no
  // level is reported.
  if (FAILED(m_d3d->CheckDeviceMultiSampleType(m_adapterIndex, m_type, format, TRUE, multiSample, &levels)) ||
      quality >= levels)
    return D3DERR_INVALIDCALL;
  // A multisampled target has no single value per pixel to hand out through a lock, so the two
  // options exclude each other.
  if (lockable && multiSample != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  CSurface9::Desc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.usage = D3DUSAGE_RENDERTARGET;
  desc.pool = D3DPOOL_DEFAULT;
  desc.multiSample = multiSample;
  desc.multiSampleQuality = quality;
  desc.lockable = lockable != FALSE;
  const HRESULT hr = ReserveVideoMemory(FormatLevelBytes(format, width, height));
  if (FAILED(hr)) return hr;
  auto *created = new CSurface9(this, desc);
  created->Register();
  *surface = created;
  return D3D_OK;
}

// Mirrors CreateRenderTarget, but checks the format against the depth list and takes lockability
// from the format rather than from the caller.
HRESULT CDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                            IDirect3DSurface9 **surface, HANDLE *sharedHandle) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (sharedHandle || width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize)
    return D3DERR_INVALIDCALL;
  if (!Contains(m_adapter.depthFormats, format)) return D3DERR_INVALIDCALL;
  DWORD levels = 0;
  if (FAILED(m_d3d->CheckDeviceMultiSampleType(m_adapterIndex, m_type, format, TRUE, multiSample, &levels)) ||
      quality >= levels)
    return D3DERR_INVALIDCALL;
  CSurface9::Desc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.usage = D3DUSAGE_DEPTHSTENCIL;
  desc.pool = D3DPOOL_DEFAULT;
  desc.multiSample = multiSample;
  desc.multiSampleQuality = quality;
  // There is no lockable argument for depth surfaces. The few formats that can be locked are
  // marked in the format table.
  desc.lockable = GetFormatInfo(format).lockableDepth;
  desc.discardDepth = discard != FALSE;
  const HRESULT hr = ReserveVideoMemory(FormatLevelBytes(format, width, height));
  if (FAILED(hr)) return hr;
  auto *created = new CSurface9(this, desc);
  created->Register();
  *surface = created;
  return D3D_OK;
}

// Creates a surface that belongs to no texture and has no usage flags, so the render target and
// depth setters refuse it.
HRESULT CDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9 **surface, HANDLE *sharedHandle) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (sharedHandle || width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize)
    return D3DERR_INVALIDCALL;
  if (!ValidPool(pool) || pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  const FormatInfo info = GetFormatInfo(format);
  // Depth formats must be created through CreateDepthStencilSurface, which also sets the matching
  // usage.
  if (!info.known() || info.depth) return D3DERR_INVALIDCALL;
  // Outside the scratch pool the adapter must know the format, either as a plain surface or as a
  // back buffer format. Scratch surfaces stay in system memory and may have a format the adapter
  // lacks.
  if (pool != D3DPOOL_SCRATCH && !SupportsTextureFormat(format, 0, D3DRTYPE_SURFACE) &&
      !Contains(m_adapter.backBufferFormats, format))
    return D3DERR_INVALIDCALL;
  CSurface9::Desc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.pool = pool;
  desc.lockable = true;
  const UINT64 bytes = pool == D3DPOOL_DEFAULT ? FormatLevelBytes(format, width, height) : 0;
  const HRESULT hr = ReserveVideoMemory(bytes);
  if (FAILED(hr)) return hr;
  auto *created = new CSurface9(this, desc);
  created->Register();
  *surface = created;
  return D3D_OK;
}

// --- Render targets ---------------------------------------------------------------------------

HRESULT CDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) {
  // The caps limit what the adapter can do and kMaxRenderTargets limits the array, so both are
  // needed: the second keeps the index within m_state.renderTargets whatever the caps report.
  if (index >= m_caps.NumSimultaneousRTs || index >= kMaxRenderTargets) return D3DERR_INVALIDCALL;
  CSurface9 *target = SurfaceOf(surface);
  // Target 0 must stay bound, and ResetViewportTo below dereferences it. For a higher index null
  // is accepted and unbinds the target.
  if (index == 0 && !target) return D3DERR_INVALIDCALL;
  if (target && !target->IsRenderTarget()) return D3DERR_INVALIDCALL;
  m_state.renderTargets[index].Set(target);
  // A new first target brings its full-size viewport and scissor rectangle.
  if (index == 0) ResetViewportTo(*target);
  // Comes last, once the target and, for index 0, the viewport and scissor rectangle hold their
  // new values.
  Send(StateKind::RenderTarget, index);
  return D3D_OK;
}

HRESULT CDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9 **surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index >= m_caps.NumSimultaneousRTs || index >= kMaxRenderTargets) return D3DERR_INVALIDCALL;
  CSurface9 *target = m_state.renderTargets[index].get();
  // An empty slot is reported as D3DERR_NOTFOUND, unlike GetTexture, which succeeds and returns
  // null.
  if (!target) return D3DERR_NOTFOUND;
  // The caller receives a reference of its own and must release it. The device's binding is
  // separate and stays in place.
  target->AddPublic();
  *surface = target;
  return D3D_OK;
}

HRESULT CDevice9::SetDepthStencilSurface(IDirect3DSurface9 *surface) {
  CSurface9 *depth = SurfaceOf(surface);
  // Null passes this test and removes the depth buffer. The size is not compared with that of the
  // render target here.
  if (depth && !depth->IsDepthStencil()) return D3DERR_INVALIDCALL;
  m_state.depthStencil.Set(depth);
  Send(StateKind::DepthStencil);
  return D3D_OK;
}

HRESULT CDevice9::GetDepthStencilSurface(IDirect3DSurface9 **surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  CSurface9 *depth = m_state.depthStencil.get();
  if (!depth) return D3DERR_NOTFOUND;
  depth->AddPublic();
  *surface = depth;
  return D3D_OK;
}

// --- Copies -----------------------------------------------------------------------------------

HRESULT CDevice9::UpdateSurface(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
                                const POINT *destPoint) {
  CSurface9 *src = SurfaceOf(source);
  CSurface9 *dst = SurfaceOf(dest);
  if (!src || !dst || src == dst) return D3DERR_INVALIDCALL;
  // The direction is fixed. GetRenderTargetData is the method for the way back.
  if (src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (src->Format() != dst->Format() || src->IsDepthStencil() || dst->IsDepthStencil()) return D3DERR_INVALIDCALL;
  if (src->IsLocked() || dst->IsLocked() || dst->Description().multiSample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const RECT r = sourceRect ? *sourceRect : src->Bounds();
  if (!RectInside(r, *src)) return D3DERR_INVALIDCALL;
  const POINT p = destPoint ? *destPoint : POINT{0, 0};
  // The destination area takes its size from the source. A source of (8,8)-(24,40) is 16 by 32,
  // and at the point (100,50) it covers (100,50)-(116,82).
  const RECT target = {p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
  if (!RectInside(target, *dst)) return D3DERR_INVALIDCALL;
  // Compressed formats store blocks of 4 by 4 pixels, so both corners must lie on a block
  // boundary. Combining the four values tests them at once: 8, 4, 0 and 6 give 14, whose low two
  // bits are 2, so the call is refused because of the 6.
  if (GetFormatInfo(src->Format()).compressed() && ((r.left | r.top | p.x | p.y) & 3)) return D3DERR_INVALIDCALL;
  m_backend->CopySurface(*src, r, *dst, p);
  return D3D_OK;
}

HRESULT CDevice9::UpdateTexture(IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest) {
  CResourceBase *srcRes = ResourceOf(source);
  CResourceBase *dstRes = ResourceOf(dest);
  // Equal types are required before the levels are used, since the face count below is taken from
  // the source and applied to both textures.
  if (!srcRes || !dstRes || srcRes == dstRes || srcRes->Type() != dstRes->Type()) return D3DERR_INVALIDCALL;
  if (srcRes->Pool() != D3DPOOL_SYSTEMMEM || dstRes->Pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  CTextureLevels *src = TextureLevelsOf(source);
  CTextureLevels *dst = TextureLevelsOf(dest);
  const UINT faces = srcRes->Type() == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  CSurface9 *srcTop = src->Level(0, 0);
  CSurface9 *dstTop = dst->Level(0, 0);
  if (srcTop->Format() != dstTop->Format()) return D3DERR_INVALIDCALL;
  // The source's top level may be larger; its levels from the one the destination's top matches on are copied.
  UINT skip = 0;
  // Width and height must match on the same level. A 256 by 256 source and a 64 by 64 destination
  // meet at skip 2. A 256 by 64 source is 64 by 16 at that level, so the search runs to the end
  // and the call fails.
  while (skip < src->LevelCount() &&
         (src->Level(0, skip)->Width() != dstTop->Width() || src->Level(0, skip)->Height() != dstTop->Height()))
    ++skip;
  if (skip == src->LevelCount()) return D3DERR_INVALIDCALL;
  const bool autogen = (dstRes->Usage() & D3DUSAGE_AUTOGENMIPMAP) != 0;
  // The source must supply every level the destination has. In the 256 to 64 case, nine source
  // levels minus two skipped leave seven, which is just enough for a full 64 by 64 chain.
  if (!autogen && src->LevelCount() - skip < dst->LevelCount()) return D3DERR_INVALIDCALL;
  // With automatic mipmaps the lower levels are generated, so the top level of each face is the
  // only one copied.
  const UINT levels = autogen ? 1 : dst->LevelCount();
  for (UINT face = 0; face < faces; ++face)
    for (UINT level = 0; level < levels; ++level) {
      // Source and destination levels stay skip apart throughout, so both surfaces have the same
      // size and the whole source level can go to the origin.
      CSurface9 *s = src->Level(face, level + skip);
      CSurface9 *d = dst->Level(face, level);
      m_backend->CopySurface(*s, s->Bounds(), *d, POINT{0, 0});
    }
  return D3D_OK;
}

HRESULT CDevice9::GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest) {
  CSurface9 *src = SurfaceOf(renderTarget);
  CSurface9 *dst = SurfaceOf(dest);
  if (!src || !dst || src == dst) return D3DERR_INVALIDCALL;
  if (src->Pool() != D3DPOOL_DEFAULT || !src->IsRenderTarget() ||
      src->Description().multiSample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  // There is no scaling or conversion on the way back, so the destination must match the target in
  // size and format and must not be locked.
  if (dst->Pool() != D3DPOOL_SYSTEMMEM || dst->Width() != src->Width() || dst->Height() != src->Height() ||
      dst->Format() != src->Format() || dst->IsLocked())
    return D3DERR_INVALIDCALL;
  // Checked after the arguments, so a wrong call gives D3DERR_INVALIDCALL on a lost device too.
  // Unlike StretchRect, a lost device is reported as a failure here, because dest is left
  // unwritten.
  if (IsLost()) return D3DERR_DEVICELOST;
  m_backend->ReadRenderTarget(*src, *dst);
  return D3D_OK;
}

HRESULT CDevice9::StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
                              const RECT *destRect, D3DTEXTUREFILTERTYPE filter) {
  CSurface9 *src = SurfaceOf(source);
  CSurface9 *dst = SurfaceOf(dest);
  if (!src || !dst) return D3DERR_INVALIDCALL;
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  // One of the two linear caps is enough, whether the copy shrinks or enlarges.
  if (filter == D3DTEXF_LINEAR &&
      !(m_caps.StretchRectFilterCaps & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR)))
    return D3DERR_INVALIDCALL;
  if (src->Pool() != D3DPOOL_DEFAULT || dst->Pool() != D3DPOOL_DEFAULT || src->IsLocked() || dst->IsLocked())
    return D3DERR_INVALIDCALL;
  const RECT sr = sourceRect ? *sourceRect : src->Bounds();
  const RECT dr = destRect ? *destRect : dst->Bounds();
  if (!RectInside(sr, *src) || !RectInside(dr, *dst)) return D3DERR_INVALIDCALL;
  // Copying within one surface is allowed between separate areas. This also refuses a depth
  // surface copied to itself, as its two rectangles are both the full bounds.
  if (src == dst && Overlap(sr, dr)) return D3DERR_INVALIDCALL;
  // One depth surface is enough to enter this branch, which then demands that both are. The
  // rectangle pointers are tested rather than their contents, so a rectangle covering the full
  // surface is refused too.
  if (src->IsDepthStencil() || dst->IsDepthStencil()) {
    // Depth surfaces copy whole, outside a scene, between surfaces of one size and format.
    if (!src->IsDepthStencil() || !dst->IsDepthStencil() || sourceRect || destRect || m_inScene ||
        src->Width() != dst->Width() || src->Height() != dst->Height() || src->Format() != dst->Format())
      return D3DERR_INVALIDCALL;
  } else {
    // Reading from a plain texture level needs its own cap. Levels of a render target texture are
    // exempt.
    const bool textureLevel = src->Owner() == SurfaceOwner::Texture || src->Owner() == SurfaceOwner::CubeTexture;
    if (textureLevel && !src->IsRenderTarget() && !(m_caps.DevCaps2 & D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES))
      return D3DERR_INVALIDCALL;
    const bool destTextureLevel =
        dst->Owner() == SurfaceOwner::Texture || dst->Owner() == SurfaceOwner::CubeTexture;
    // Writing to a texture level requires a render target texture, and no cap lifts this rule.
    if (destTextureLevel && !dst->IsRenderTarget()) return D3DERR_INVALIDCALL;
    // Compares sizes and ignores positions: 64 by 64 to 128 by 64 is stretched, while the same
    // size at another place is not. Compressed formats and multisampled destinations accept the
    // unstretched kind alone.
    const bool stretched = (sr.right - sr.left) != (dr.right - dr.left) || (sr.bottom - sr.top) != (dr.bottom - dr.top);
    if ((GetFormatInfo(src->Format()).compressed() || GetFormatInfo(dst->Format()).compressed()) && stretched)
      return D3DERR_INVALIDCALL;
    if (dst->Description().multiSample != D3DMULTISAMPLE_NONE && stretched) return D3DERR_INVALIDCALL;
  }
  // On a lost device a valid call succeeds without drawing, so success does not prove that pixels
  // were copied.
  if (IsLost()) return D3D_OK;
  m_backend->StretchRect(*src, sr, *dst, dr, filter);
  return D3D_OK;
}

HRESULT CDevice9::ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color) {
  CSurface9 *s = SurfaceOf(surface);
  if (!s || s->Pool() != D3DPOOL_DEFAULT || s->IsDepthStencil() || s->IsLocked()) return D3DERR_INVALIDCALL;
  const bool textureLevel = s->Owner() == SurfaceOwner::Texture || s->Owner() == SurfaceOwner::CubeTexture;
  // The same rule as for a StretchRect destination: a texture level can be filled if its texture
  // was created as a render target.
  if (textureLevel && !s->IsRenderTarget()) return D3DERR_INVALIDCALL;
  const RECT r = rect ? *rect : s->Bounds();
  if (!RectInside(r, *s)) return D3DERR_INVALIDCALL;
  if (IsLost()) return D3D_OK;
  m_backend->ColorFill(*s, r, color);
  return D3D_OK;
}

}  // namespace fernmoor::d3d9
