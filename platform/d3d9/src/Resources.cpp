/*
 * Keeps the pixels and descriptions of surfaces, textures and buffers in system memory and tells
 * the back end when they change. A texture builds one surface per face and level, and its own
 * lock, unlock and description calls are passed on to those surfaces. A lock first lets the back
 * end bring the memory up to date, then hands out a pointer into it; the matching unlock reports
 * the change unless the lock was read-only. Level surfaces report as their texture, with face and
 * level saying which part changed. Public references on these objects also hold the device.
 */
#include "Resources.h"

#include <algorithm>
#include <cstring>

#include "Device.h"

namespace fernmoor::d3d9 {

namespace {
// Shares the constant of the buffer template, so the fill value for surfaces is set in one place
// with that of buffers.
constexpr BYTE kDiscardFill = TBuffer<IDirect3DVertexBuffer9>::kDiscardFill;
}  // namespace

// --- CDeviceChild -----------------------------------------------------------------------------

CDeviceChild::CDeviceChild(CDevice9 *device, ULONG initialRefs) : CObject(initialRefs), m_device(device) {
  // An object born with references takes its hold on the device here; one born with none takes it
  // in OnFirstPublicRef.
  if (initialRefs > 0 && m_device) m_device->AddPublic();
}

void CDeviceChild::OnFirstPublicRef() {
  if (m_device) m_device->AddPublic();
}

// The device is handed back to the caller rather than released here, so the hold taken with the
// first public reference is still open when this returns.
CObject *CDeviceChild::OnLastPublicRef() { return m_device; }

// The pointer handed out carries its own reference, which the caller must release. The object must
// have a device, as it is not checked here.
HRESULT CDeviceChild::GetDeviceRef(IDirect3DDevice9 **device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = m_device;
  m_device->AddPublic();
  return D3D_OK;
}

// --- CResourceBase ----------------------------------------------------------------------------

CResourceBase::CResourceBase(CDevice9 *device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage, UINT64 videoBytes,
                             ULONG initialRefs)
    : CDeviceChild(device, initialRefs), m_type(type), m_pool(pool), m_usage(usage), m_videoBytes(videoBytes) {}

CResourceBase::~CResourceBase() {
  // Only what went through Register is taken off the device's list. The derived parts are already
  // destroyed by now, so Unregister can use the pointer only as a CResourceBase.
  if (m_registered) Device()->Unregister(this);
}

void CResourceBase::Register() {
  m_registered = true;
  Device()->Register(this);
}

// --- CSurface9 --------------------------------------------------------------------------------

CSurface9::CSurface9(CDevice9 *device, const Desc &desc, ULONG initialRefs)
    : TResource(device, D3DRTYPE_SURFACE, desc.pool, desc.usage,
                desc.pool == D3DPOOL_DEFAULT ? FormatLevelBytes(desc.format, desc.width, desc.height) : 0,
                initialRefs),
      m_desc(desc),
      m_pitch(FormatPitch(desc.format, desc.width)),
      m_bits(FormatLevelBytes(desc.format, desc.width, desc.height)) {}

// Builds a surface that belongs to another object. It starts with no references and counts 0 bytes
// of video memory, because a texture is given the bytes for all its levels itself. The owner is
// held by plain pointer and has to outlive the surface.
CSurface9::CSurface9(CDevice9 *device, const Desc &desc, SurfaceOwner owner, CObject *ownerObject,
                     IUnknown *ownerInterface, UINT face, UINT level, bool internalToo)
    : TResource(device, D3DRTYPE_SURFACE, desc.pool, desc.usage, 0, 0),
      m_desc(desc),
      m_owner(owner),
      m_ownerObject(ownerObject),
      m_ownerInterface(ownerInterface),
      m_face(face),
      m_level(level),
      m_pitch(FormatPitch(desc.format, desc.width)),
      m_bits(FormatLevelBytes(desc.format, desc.width, desc.height)) {
  SetForward(ownerObject, internalToo);
}

bool CSurface9::Implements(REFIID riid) const {
  return riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9;
}

// The device's own surfaces are judged by their public count, all others by the references taken
// on the surface itself.
bool CSurface9::HeldByProgram() const {
  if (m_owner == SurfaceOwner::Device) return PublicRefs() > 0;
  return OwnRefs() > 0;
}

// Asks the owner if there is one, else the device. QueryInterface adds the caller's reference on
// success, and decides the result for an interface the container lacks.
HRESULT CSurface9::GetContainer(REFIID riid, void **container) {
  if (!container) return D3DERR_INVALIDCALL;
  if (m_ownerInterface) return m_ownerInterface->QueryInterface(riid, container);
  return static_cast<IDirect3DDevice9 *>(Device())->QueryInterface(riid, container);
}

HRESULT CSurface9::GetDesc(D3DSURFACE_DESC *desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = m_desc.format;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = m_desc.usage;
  desc->Pool = m_desc.pool;
  desc->MultiSampleType = m_desc.multiSample;
  desc->MultiSampleQuality = m_desc.multiSampleQuality;
  desc->Width = m_desc.width;
  desc->Height = m_desc.height;
  return D3D_OK;
}

// Names the resource to report to the back end: the whole texture for a texture level, otherwise
// the surface itself. The cast can yield null if the owner is not a resource, which UnlockRect
// allows for.
CResourceBase *CSurface9::UpdateTarget() {
  if (m_owner == SurfaceOwner::Texture || m_owner == SurfaceOwner::CubeTexture)
    return dynamic_cast<CResourceBase *>(m_ownerObject);
  return this;
}

// Does the work of LockRect with the lockable decision left to the caller. All checks come before
// any change, so a refused call leaves the surface and the output as they were. A surface holds
// one lock at a time, even for rectangles that do not overlap.
HRESULT CSurface9::LockChecked(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags, bool lockable) {
  if (!locked) return D3DERR_INVALIDCALL;
  if (!lockable || m_locked) return D3DERR_INVALIDCALL;
  const FormatInfo info = GetFormatInfo(m_desc.format);
  if (!info.known()) return D3DERR_INVALIDCALL;
  RECT r = Bounds();
  // The rectangle must be non-empty and inside the surface. For block formats its edges fall on
  // multiples of 4, except that right and bottom may also end at the surface edge: at width 10, a
  // right of 10 passes and 6 is refused.
  if (rect) {
    r = *rect;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > static_cast<LONG>(m_desc.width) || r.bottom > static_cast<LONG>(m_desc.height))
      return D3DERR_INVALIDCALL;
    // Block formats lock whole 4x4 blocks.
    if (info.compressed() && ((r.left % 4) || (r.top % 4) ||
                              ((r.right % 4) && r.right != static_cast<LONG>(m_desc.width)) ||
                              ((r.bottom % 4) && r.bottom != static_cast<LONG>(m_desc.height))))
      return D3DERR_INVALIDCALL;
  }
  // What the back end drew into the surface becomes visible to the lock.
  Device()->Backend().SurfaceLocking(*this);
  // Runs after the back end has been asked to update the memory, so that the update cannot
  // overwrite the fill. With a rectangle given nothing is discarded, as the pixels outside it must
  // survive.
  if ((flags & D3DLOCK_DISCARD) && !rect && (m_desc.usage & D3DUSAGE_DYNAMIC))
    std::fill(m_bits.begin(), m_bits.end(), kDiscardFill);
  size_t offset;
  // Blocks are addressed by whole rows and columns of 4: with a pitch of 32 and 8-byte blocks,
  // left 8 and top 4 give 1 * 32 + 2 * 8 = 48. Otherwise bits are multiplied before the division
  // by 8, so left 3 at 32 bits gives 12.
  if (info.compressed())
    offset = static_cast<size_t>(r.top / 4) * m_pitch + static_cast<size_t>(r.left / 4) * info.blockBytes;
  else
    offset = static_cast<size_t>(r.top) * m_pitch + static_cast<size_t>(r.left) * info.bitsPerPixel / 8;
  locked->Pitch = static_cast<INT>(m_pitch);
  locked->pBits = m_bits.data() + offset;
  m_locked = true;
  // Remembered until the unlock, which has no flags of its own to tell it whether anything may
  // have been written.
  m_lockedReadOnly = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT CSurface9::LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) {
  return LockChecked(locked, rect, flags, m_desc.lockable);
}

HRESULT CSurface9::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  // Cleared before the back end is told, so the surface already counts as unlocked during that
  // call.
  m_locked = false;
  if (!m_lockedReadOnly) {
    CResourceBase *target = UpdateTarget();
    if (target) Device()->Backend().ResourceUpdated(*target, m_face, m_level);
  }
  return D3D_OK;
}

// --- Textures ---------------------------------------------------------------------------------

CSurface9 *CTextureLevels::Level(UINT face, UINT level) const {
  // Levels lie face after face: with 4 levels, face 2 level 1 is entry 2 * 4 + 1 = 9. Both indexes
  // are checked, because a level that is too high would otherwise land in the next face.
  if (face >= m_faces || level >= m_levelCount) return nullptr;
  return m_levels[face * m_levelCount + level].get();
}

UINT64 CTextureLevels::LevelBytes() const {
  UINT64 total = 0;
  for (const auto &level : m_levels) total += level->ByteSize();
  return total;
}

// Returns the previous value in every case, even when the pool keeps it from changing. The new one
// is held to the last level: asking for 9 on a texture of 4 levels sets 3. At least one level must
// exist, or the subtraction would wrap.
DWORD CTextureLevels::ChangeLod(D3DPOOL pool, DWORD lod) {
  const DWORD old = m_lod;
  // Only managed textures have a level of detail to set.
  if (pool == D3DPOOL_MANAGED) m_lod = std::min<DWORD>(lod, m_levelCount - 1);
  return old;
}

HRESULT CTextureLevels::ChangeAutoGenFilter(D3DTEXTUREFILTERTYPE filter) {
  if (filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  m_autoGenFilter = filter;
  return D3D_OK;
}

// Render targets and depth textures are refused in any pool. Of the rest, those in the default
// pool need dynamic usage.
bool CTextureLevels::LockableLevels(D3DPOOL pool, DWORD usage) const {
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
  return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
}

// Meant to run once per texture, from its constructor, since it appends to m_levels. The order of
// the two loops is what the index in Level relies on.
void CTextureLevels::Build(CDevice9 *device, CObject *owner, IUnknown *ownerInterface, SurfaceOwner kind,
                           UINT faces, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                           D3DPOOL pool) {
  m_faces = faces;
  m_levelCount = levels;
  const bool lockable = LockableLevels(pool, usage);
  for (UINT face = 0; face < faces; ++face) {
    UINT w = width, h = height;
    for (UINT level = 0; level < levels; ++level) {
      CSurface9::Desc desc;
      desc.width = w;
      desc.height = h;
      desc.format = format;
      // Only these bits describe a single surface; the texture keeps the full usage itself.
      desc.usage = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC);
      desc.pool = pool;
      desc.lockable = lockable;
      m_levels.push_back(
          std::make_unique<CSurface9>(device, desc, kind, owner, ownerInterface, face, level, true));
      // Each side halves on its own and stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
  }
}

CTexture9::CTexture9(CDevice9 *device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool, UINT64 videoBytes)
    : TResource(device, D3DRTYPE_TEXTURE, pool, usage, videoBytes) {
  // The texture passes itself twice: as the object that its levels forward to, and as the
  // interface that GetContainer queries.
  Build(device, this, static_cast<IDirect3DTexture9 *>(this), SurfaceOwner::Texture, 1, width, height, levels, usage,
        format, pool);
}

bool CTexture9::Implements(REFIID riid) const {
  return riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
         riid == IID_IDirect3DTexture9;
}

HRESULT CTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) {
  CSurface9 *surface = Level(0, level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->GetDesc(desc);
}

HRESULT CTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9 **result) {
  if (!result) return D3DERR_INVALIDCALL;
  CSurface9 *surface = Level(0, level);
  if (!surface) return D3DERR_INVALIDCALL;
  // The reference belongs to the caller. On failure no reference is taken and the output pointer
  // is left alone.
  surface->AddPublic();
  *result = surface;
  return D3D_OK;
}

HRESULT CTexture9::LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) {
  CSurface9 *surface = Level(0, level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->LockRect(locked, rect, flags);
}

HRESULT CTexture9::UnlockRect(UINT level) {
  CSurface9 *surface = Level(0, level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->UnlockRect();
}

CCubeTexture9::CCubeTexture9(CDevice9 *device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             UINT64 videoBytes)
    : TResource(device, D3DRTYPE_CUBETEXTURE, pool, usage, videoBytes) {
  Build(device, this, static_cast<IDirect3DCubeTexture9 *>(this), SurfaceOwner::CubeTexture, 6, edge, edge, levels,
        usage, format, pool);
}

bool CCubeTexture9::Implements(REFIID riid) const {
  return riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
         riid == IID_IDirect3DCubeTexture9;
}

HRESULT CCubeTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) {
  // Face 0 speaks for all six, as Build gives each face the same sizes and format.
  CSurface9 *surface = Level(0, level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->GetDesc(desc);
}

HRESULT CCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9 **result) {
  if (!result) return D3DERR_INVALIDCALL;
  // A negative face value turns into a huge unsigned one here, so the range check in Level refuses
  // it as well.
  CSurface9 *surface = Level(static_cast<UINT>(face), level);
  if (!surface) return D3DERR_INVALIDCALL;
  surface->AddPublic();
  *result = surface;
  return D3D_OK;
}

HRESULT CCubeTexture9::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect,
                                DWORD flags) {
  CSurface9 *surface = Level(static_cast<UINT>(face), level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->LockRect(locked, rect, flags);
}

HRESULT CCubeTexture9::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  CSurface9 *surface = Level(static_cast<UINT>(face), level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->UnlockRect();
}

// Relies on GetType to choose the class, so the texture must be one of the two classes here. The
// casts go through the concrete interface because each step may shift the pointer; a
// reinterpretation would miss the CTextureLevels part. Null and other texture types give null.
CTextureLevels *TextureLevelsOf(IDirect3DBaseTexture9 *texture) {
  if (!texture) return nullptr;
  switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
      return static_cast<CTexture9 *>(static_cast<IDirect3DTexture9 *>(texture));
    case D3DRTYPE_CUBETEXTURE:
      return static_cast<CCubeTexture9 *>(static_cast<IDirect3DCubeTexture9 *>(texture));
    default:
      return nullptr;
  }
}

// Makes the same choice as TextureLevelsOf but yields the CResourceBase part, the form that the
// back end's calls take.
CResourceBase *ResourceOf(IDirect3DBaseTexture9 *texture) {
  if (!texture) return nullptr;
  switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
      return static_cast<CTexture9 *>(static_cast<IDirect3DTexture9 *>(texture));
    case D3DRTYPE_CUBETEXTURE:
      return static_cast<CCubeTexture9 *>(static_cast<IDirect3DCubeTexture9 *>(texture));
    default:
      return nullptr;
  }
}

// --- Buffers ----------------------------------------------------------------------------------

void NotifyUpdated(CResourceBase &resource, UINT face, UINT level) {
  resource.Device()->Backend().ResourceUpdated(resource, face, level);
}

CVertexBuffer9::CVertexBuffer9(CDevice9 *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               UINT64 videoBytes)
    : TBuffer(device, D3DRTYPE_VERTEXBUFFER, length, usage, pool, videoBytes), m_fvf(fvf) {}

bool CVertexBuffer9::Implements(REFIID riid) const {
  return riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DVertexBuffer9;
}

HRESULT CVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC *desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = Usage();
  desc->Pool = Pool();
  desc->Size = Size();
  desc->FVF = m_fvf;
  return D3D_OK;
}

CIndexBuffer9::CIndexBuffer9(CDevice9 *device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             UINT64 videoBytes)
    : TBuffer(device, D3DRTYPE_INDEXBUFFER, length, usage, pool, videoBytes), m_format(format) {}

bool CIndexBuffer9::Implements(REFIID riid) const {
  return riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DIndexBuffer9;
}

HRESULT CIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC *desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = m_format;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = Usage();
  desc->Pool = Pool();
  desc->Size = Size();
  return D3D_OK;
}

}  // namespace fernmoor::d3d9
