// Resources of the device front end: they keep their memory and description; the back end is told
// when they are made, changed and destroyed.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Formats.h"
#include "Object.h"

namespace fernmoor::d3d9 {

class CDevice9;

// An object made by a device: holds a public reference on the device while it has public ones.
class CDeviceChild : public CObject {
 public:
  CDevice9 *Device() const { return m_device; }
  HRESULT GetDeviceRef(IDirect3DDevice9 **device);

 protected:
  explicit CDeviceChild(CDevice9 *device, ULONG initialRefs = 1);
  void OnFirstPublicRef() override;
  CObject *OnLastPublicRef() override;

 private:
  CDevice9 *m_device;
};

class CResourceBase : public CDeviceChild {
 public:
  ~CResourceBase() override;
  D3DRESOURCETYPE Type() const { return m_type; }
  D3DPOOL Pool() const { return m_pool; }
  DWORD Usage() const { return m_usage; }
  // Bytes the resource takes from the adapter's video memory (default pool only).
  UINT64 VideoBytes() const { return m_videoBytes; }
  // Whether the program still holds it (a default-pool resource that blocks Reset).
  virtual bool HeldByProgram() const { return PublicRefs() > 0; }
  // Free slot for the back end's own data.
  void *backendData = nullptr;

 protected:
  CResourceBase(CDevice9 *device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage, UINT64 videoBytes,
                ULONG initialRefs = 1);
  // Registers with the device and tells the back end; called by the maker once the object is whole.
  friend class CDevice9;
  void Register();

  DWORD m_priority = 0;

 private:
  D3DRESOURCETYPE m_type;
  D3DPOOL m_pool;
  DWORD m_usage;
  UINT64 m_videoBytes;
  bool m_registered = false;
};

// IUnknown and IDirect3DResource9 for resource interface I.
template <class I>
class TResource : public I, public CResourceBase {
 public:
  using CResourceBase::CResourceBase;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT QueryInterface(REFIID riid, void **object) override {
    if (!object) return E_POINTER;
    if (Implements(riid)) {
      *object = static_cast<I *>(this);
      AddPublic();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return GetDeviceRef(device); }
  DWORD SetPriority(DWORD priority) override {
    const DWORD old = m_priority;
    if (Pool() == D3DPOOL_MANAGED) m_priority = priority;
    return old;
  }
  DWORD GetPriority() override { return m_priority; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return Type(); }

 protected:
  virtual bool Implements(REFIID riid) const = 0;
};

// Where a surface belongs, for GetContainer and for telling the back end which level changed.
enum class SurfaceOwner { Device, Texture, CubeTexture, SwapChain };

class CSurface9 final : public TResource<IDirect3DSurface9> {
 public:
  struct Desc {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
    DWORD multiSampleQuality = 0;
    bool lockable = true;
    bool discardDepth = false;  // contents of a depth surface are discarded on Present / change
  };
  // A standalone surface (counts its own references and video memory).
  CSurface9(CDevice9 *device, const Desc &desc, ULONG initialRefs = 1);
  // A level of a texture or a back buffer: references are the owner's.
  CSurface9(CDevice9 *device, const Desc &desc, SurfaceOwner owner, CObject *ownerObject, IUnknown *ownerInterface,
            UINT face, UINT level, bool internalToo);

  HRESULT GetContainer(REFIID riid, void **container) override;
  HRESULT GetDesc(D3DSURFACE_DESC *desc) override;
  HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  bool HeldByProgram() const override;
  const Desc &Description() const { return m_desc; }
  UINT Width() const { return m_desc.width; }
  UINT Height() const { return m_desc.height; }
  D3DFORMAT Format() const { return m_desc.format; }
  UINT Pitch() const { return m_pitch; }
  BYTE *Bits() { return m_bits.data(); }
  const BYTE *Bits() const { return m_bits.data(); }
  size_t ByteSize() const { return m_bits.size(); }
  bool IsLocked() const { return m_locked; }
  bool IsRenderTarget() const { return (m_desc.usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool IsDepthStencil() const { return (m_desc.usage & D3DUSAGE_DEPTHSTENCIL) != 0; }
  SurfaceOwner Owner() const { return m_owner; }
  UINT Face() const { return m_face; }
  UINT Level() const { return m_level; }
  // The resource that stands for this surface towards the back end (the texture for a level).
  CResourceBase *UpdateTarget();
  // Full rectangle of the surface.
  RECT Bounds() const { return {0, 0, static_cast<LONG>(m_desc.width), static_cast<LONG>(m_desc.height)}; }
  // Lets the owner lock a level through its own rules.
  HRESULT LockChecked(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags, bool lockable);

 protected:
  bool Implements(REFIID riid) const override;

 private:
  Desc m_desc;
  SurfaceOwner m_owner = SurfaceOwner::Device;
  CObject *m_ownerObject = nullptr;
  IUnknown *m_ownerInterface = nullptr;
  UINT m_face = 0;
  UINT m_level = 0;
  UINT m_pitch = 0;
  std::vector<BYTE> m_bits;
  bool m_locked = false;
  bool m_lockedReadOnly = false;
};

// Levels (and faces) shared by 2D and cube textures.
class CTextureLevels {
 public:
  UINT LevelCount() const { return m_levelCount; }
  CSurface9 *Level(UINT face, UINT level) const;
  UINT64 LevelBytes() const;

 protected:
  void Build(CDevice9 *device, CObject *owner, IUnknown *ownerInterface, SurfaceOwner kind, UINT faces, UINT width,
             UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  bool LockableLevels(D3DPOOL pool, DWORD usage) const;
  DWORD ChangeLod(D3DPOOL pool, DWORD lod);
  HRESULT ChangeAutoGenFilter(D3DTEXTUREFILTERTYPE filter);

  UINT m_levelCount = 0;
  UINT m_faces = 1;
  std::vector<std::unique_ptr<CSurface9>> m_levels;  // face-major
  DWORD m_lod = 0;
  D3DTEXTUREFILTERTYPE m_autoGenFilter = D3DTEXF_LINEAR;
};

class CTexture9 final : public TResource<IDirect3DTexture9>, public CTextureLevels {
 public:
  CTexture9(CDevice9 *device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
            UINT64 videoBytes);
  DWORD SetLOD(DWORD lod) override { return ChangeLod(Pool(), lod); }
  DWORD GetLOD() override { return m_lod; }
  DWORD GetLevelCount() override { return m_levelCount; }
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override { return ChangeAutoGenFilter(filter); }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return m_autoGenFilter; }
  void GenerateMipSubLevels() override {}
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9 **surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT *) override { return D3D_OK; }

 protected:
  bool Implements(REFIID riid) const override;
};

class CCubeTexture9 final : public TResource<IDirect3DCubeTexture9>, public CTextureLevels {
 public:
  CCubeTexture9(CDevice9 *device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                UINT64 videoBytes);
  DWORD SetLOD(DWORD lod) override { return ChangeLod(Pool(), lod); }
  DWORD GetLOD() override { return m_lod; }
  DWORD GetLevelCount() override { return m_levelCount; }
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override { return ChangeAutoGenFilter(filter); }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return m_autoGenFilter; }
  void GenerateMipSubLevels() override {}
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9 **surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect,
                   DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES, const RECT *) override { return D3D_OK; }

 protected:
  bool Implements(REFIID riid) const override;
};

// The texture object behind a base-texture pointer, with its levels.
CTextureLevels *TextureLevelsOf(IDirect3DBaseTexture9 *texture);
CResourceBase *ResourceOf(IDirect3DBaseTexture9 *texture);

// Tells the back end that a resource's memory may have changed.
void NotifyUpdated(CResourceBase &resource, UINT face, UINT level);

// Memory and locks of vertex and index buffers, for buffer interface I.
template <class I>
class TBuffer : public TResource<I> {
 public:
  TBuffer(CDevice9 *device, D3DRESOURCETYPE type, UINT length, DWORD usage, D3DPOOL pool, UINT64 videoBytes)
      : TResource<I>(device, type, pool, usage, videoBytes), m_bytes(length) {}
  UINT Size() const { return static_cast<UINT>(m_bytes.size()); }
  const BYTE *Bytes() const { return m_bytes.data(); }
  bool IsLocked() const { return m_lockCount > 0; }

  HRESULT Lock(UINT offset, UINT size, void **data, DWORD flags) override {
    if (!data) return D3DERR_INVALIDCALL;
    const UINT total = Size();
    if (offset > total || (size != 0 && size > total - offset)) return D3DERR_INVALIDCALL;
    if ((flags & D3DLOCK_DISCARD) && (this->Usage() & D3DUSAGE_DYNAMIC)) {
      // Fresh memory: the previous contents are no longer visible through this lock.
      std::vector<BYTE> fresh(total, kDiscardFill);
      m_bytes.swap(fresh);
    }
    *data = m_bytes.data() + offset;
    ++m_lockCount;
    if (!(flags & D3DLOCK_READONLY)) m_writeLocked = true;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    if (m_lockCount == 0) return D3DERR_INVALIDCALL;
    if (--m_lockCount == 0 && m_writeLocked) {
      m_writeLocked = false;
      NotifyUpdated(*this, 0, 0);
    }
    return D3D_OK;
  }

  // Fresh memory of a discarding lock is filled with this byte so that code that reads it back
  // (which Direct3D leaves undefined) shows up in tests.
  static constexpr BYTE kDiscardFill = 0xCD;

 private:
  std::vector<BYTE> m_bytes;
  UINT m_lockCount = 0;
  bool m_writeLocked = false;
};

class CVertexBuffer9 final : public TBuffer<IDirect3DVertexBuffer9> {
 public:
  CVertexBuffer9(CDevice9 *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, UINT64 videoBytes);
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC *desc) override;
  DWORD Fvf() const { return m_fvf; }

 protected:
  bool Implements(REFIID riid) const override;

 private:
  DWORD m_fvf;
};

class CIndexBuffer9 final : public TBuffer<IDirect3DIndexBuffer9> {
 public:
  CIndexBuffer9(CDevice9 *device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, UINT64 videoBytes);
  HRESULT GetDesc(D3DINDEXBUFFER_DESC *desc) override;
  D3DFORMAT Format() const { return m_format; }
  UINT IndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }

 protected:
  bool Implements(REFIID riid) const override;

 private:
  D3DFORMAT m_format;
};

}  // namespace fernmoor::d3d9
