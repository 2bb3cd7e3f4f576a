// Resource memory and locks: real levels and pitches, lock rules per pool and usage, buffers,
// declarations and shader token streams.
#include <vector>

#include "DeviceFixture.h"

namespace fernmoor::d3d9::testing {
namespace {

// Creates textures, cube maps, buffers, declarations and shaders, then checks the memory they hand
// out and the arguments they refuse. Lock tests compare pointers and pitches with values worked
// out from the format, and write through them so that the address checker sees a wrong extent.
// Creation tests run tables of cases, most with a single bad argument, and often start the output
// pointer at a non-null value to show that failure clears it. Locks and unlocks must stay paired,
// since an unmatched unlock is itself an error under test.
class ResourceTest : public DeviceTest {};

TEST_F(ResourceTest, TextureLevelsHaveRealMemoryAndPitch) {
  // For plain formats the pitch is width times texel size and the rows are pixel rows. Block
  // formats count blocks of 4x4 pixels: DXT1 at 256x256 is 64 blocks of 8 bytes, so 512 bytes a
  // row and 64 rows. DXT5 at 20x12 is 5 blocks of 16 bytes, so 80 bytes a row and 3 rows.
  struct Case {
    D3DFORMAT format;
    UINT width, height;
    INT minPitch;  // the least a row can take
    UINT rows;     // rows of pitch bytes that level 0 holds
  } cases[] = {
      {D3DFMT_A8R8G8B8, 37, 5, 37 * 4, 5},
      {D3DFMT_R5G6B5, 3, 3, 6, 3},
      {D3DFMT_L8, 1, 1, 1, 1},
      {D3DFMT_A16B16G16R16F, 8, 2, 64, 2},
      {D3DFMT_DXT1, 256, 256, 64 * 8, 64},
      {D3DFMT_DXT5, 20, 12, 5 * 16, 3},
      {D3DFMT_DXT1, 2, 2, 8, 1},  // a level smaller than a block still takes one block
  };
  for (const Case &c : cases) {
    IDirect3DTexture9 *t = nullptr;
    // Asking for 0 levels gives the full chain. A 37x5 texture halves and rounds down through
    // 18x2, 9x1, 4x1 and 2x1 to 1x1, which makes six levels.
    ASSERT_EQ(device->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK)
        << c.format;
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Plain formats may pad their rows. Three R5G6B5 texels need 6 bytes, but the pitch must also
    // divide by 4, so it is at least 8.
    EXPECT_GE(lr.Pitch, c.minPitch) << c.format;
    if (c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT5)
      EXPECT_EQ(lr.Pitch, c.minPitch) << "block formats lock with the block pitch";
    else
      EXPECT_EQ(lr.Pitch % 4, 0);
    // The whole level is writable (ASan checks the extent).
    std::memset(lr.pBits, 0x5A, static_cast<size_t>(lr.Pitch) * c.rows);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    // Every level of the full chain down to 1x1 exists and locks.
    const DWORD levels = t->GetLevelCount();
    D3DSURFACE_DESC last{};
    ASSERT_EQ(t->GetLevelDesc(levels - 1, &last), D3D_OK);
    EXPECT_EQ(last.Width, 1u);
    EXPECT_EQ(last.Height, 1u);
    EXPECT_EQ(last.Format, c.format);
    ASSERT_EQ(t->LockRect(levels - 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    t->UnlockRect(levels - 1);
    // Levels count from 0, so the level count itself is the first index out of range.
    EXPECT_EQ(t->LockRect(levels, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    t->Release();
  }
}

TEST_F(ResourceTest, LockRectRules) {
  IDirect3DTexture9 *managed = nullptr, *dxt = nullptr, *staticDefault = nullptr, *dynamic = nullptr,
                    *target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &staticDefault, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic, nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr),
            D3D_OK);
  D3DLOCKED_RECT whole{}, part{};
  // The address in whole is kept after the unlock and compared with later locks. That works
  // because this managed texture is expected to keep its memory in the same place between locks.
  ASSERT_EQ(managed->LockRect(0, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(managed->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL) << "a level locks once at a time";
  managed->UnlockRect(0);
  EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL) << "not locked";
  const RECT r = {8, 4, 16, 12};
  ASSERT_EQ(managed->LockRect(0, &part, &r, 0), D3D_OK);
  // The rectangle starts at row 4 and column 8, so the pointer moves on by four pitches and then
  // by 8 texels of 4 bytes.
  EXPECT_EQ(static_cast<BYTE *>(part.pBits) - static_cast<BYTE *>(whole.pBits), 4 * whole.Pitch + 8 * 4);
  managed->UnlockRect(0);
  // In turn: a right edge one past the 64-pixel width, a negative left edge, a rectangle of no
  // width, and one whose right edge lies left of its left edge.
  for (const RECT &bad : {RECT{0, 0, 65, 1}, RECT{-1, 0, 4, 4}, RECT{4, 4, 4, 8}, RECT{10, 10, 5, 20}})
    EXPECT_EQ(managed->LockRect(0, &part, &bad, 0), D3DERR_INVALIDCALL) << bad.left << "," << bad.right;

  // Block formats lock whole blocks: the rectangle's offset is counted in blocks.
  ASSERT_EQ(dxt->LockRect(0, &whole, nullptr, 0), D3D_OK);
  dxt->UnlockRect(0);
  const RECT blocks = {8, 4, 16, 12};
  ASSERT_EQ(dxt->LockRect(0, &part, &blocks, 0), D3D_OK);
  // The same rectangle counts differently here. Row 4 is the second row of blocks, one pitch down,
  // and column 8 is the third block, 16 bytes along at 8 bytes a block.
  EXPECT_EQ(static_cast<BYTE *>(part.pBits) - static_cast<BYTE *>(whole.pBits), whole.Pitch + 2 * 8);
  dxt->UnlockRect(0);
  // The left edge at 2 falls inside a block, while the other edges lie on multiples of 4.
  const RECT unaligned = {2, 0, 8, 4};
  EXPECT_EQ(dxt->LockRect(0, &part, &unaligned, 0), D3DERR_INVALIDCALL);

  EXPECT_EQ(staticDefault->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL) << "default pool, not dynamic";
  EXPECT_EQ(target->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL) << "render targets do not lock";
  ASSERT_EQ(dynamic->LockRect(0, &part, nullptr, D3DLOCK_DISCARD), D3D_OK);
  dynamic->UnlockRect(0);
  EXPECT_EQ(managed->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  for (IDirect3DTexture9 *t : {managed, dxt, staticDefault, dynamic, target}) t->Release();
}

TEST_F(ResourceTest, UnlocksThatMayWriteAreUploadsReadOnlyOnesAreNot) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  // Clearing the counters after creation keeps whatever creation did out of the numbers below.
  ResetBackendStats(device);
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
  t->UnlockRect(0);
  EXPECT_EQ(Stats().uploads, 0u);
  // Nothing is written during this lock, yet it counts as an upload: the lock flags decide, not a
  // comparison of contents.
  t->LockRect(0, &lr, nullptr, 0);
  t->UnlockRect(0);
  EXPECT_EQ(Stats().uploads, 1u);
  t->Release();
}

TEST_F(ResourceTest, CubeTexturesHaveSixSeparateFaces) {
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(32, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // The six levels come from the 32-pixel edge, halved down through 16, 8, 4 and 2 to 1. They have
  // nothing to do with the six faces.
  EXPECT_EQ(cube->GetLevelCount(), 6u);
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &lr, nullptr, 0), D3D_OK);
    // Each face gets its own value, 0x100 to 0x105. If faces shared memory, the last write would
    // show up in the others.
    static_cast<DWORD *>(lr.pBits)[0] = 0x100u + face;
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }
  // Reading starts after all six faces are written, so an overlap cannot hide. It goes through the
  // face surfaces, which also shows that they and the cube's own locks reach the same memory.
  for (int face = 0; face < 6; ++face) {
    IDirect3DSurface9 *s = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &s), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD *>(lr.pBits)[0], 0x100u + face);
    s->UnlockRect();
    s->Release();
  }
  IDirect3DSurface9 *none = nullptr;
  // Faces run from 0 to 5, so 6 is the first value out of range.
  EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &none), D3DERR_INVALIDCALL);
  cube->Release();
}

TEST_F(ResourceTest, TextureCreationIsCheckedAgainstTheAdapter) {
  // A 16x16 texture has five levels (16, 8, 4, 2, 1), which is why asking for six is refused. The
  // P8 format appears twice because the pool decides: it fails in the managed pool and passes in
  // the scratch pool.
  struct Case {
    const char *what;
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT expected;
  } cases[] = {
      {"plain", 100, 60, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
      {"zero width", 0, 60, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"too wide", 8192, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"too many levels", 16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"render target in managed pool", 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
       D3DERR_INVALIDCALL},
      {"dynamic managed", 16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"unsupported format", 16, 16, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"unknown format", 16, 16, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"render target format", 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"vertex-buffer usage", 16, 16, 1, D3DUSAGE_WRITEONLY, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"bad pool", 16, 16, 1, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(4), D3DERR_INVALIDCALL},
      {"scratch takes any known format", 16, 16, 1, 0, D3DFMT_P8, D3DPOOL_SCRATCH, D3D_OK},
      {"autogen with levels", 16, 16, 2, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
       D3DERR_INVALIDCALL},
      {"autogen on a block format", 16, 16, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_DXT1, D3DPOOL_MANAGED, D3DOK_NOAUTOGEN},
  };
  for (const Case &c : cases) {
    IDirect3DTexture9 *t = reinterpret_cast<IDirect3DTexture9 *>(1);
    EXPECT_EQ(device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &t, nullptr), c.expected)
        << c.what;
    // D3DOK_NOAUTOGEN is a success code other than D3D_OK. The texture exists in that case too and
    // has to be released, so the test asks for success in general.
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(t, nullptr);
      t->Release();
    } else {
      EXPECT_EQ(t, nullptr) << c.what;
    }
  }
  IDirect3DTexture9 *t = nullptr;
  HANDLE shared = nullptr;
  // Passing a place for a shared handle is enough to have the call refused, even with the handle
  // set to null.
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, &shared), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreateTexture(64, 64, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3D_OK);
  EXPECT_EQ(t->GetLevelCount(), 1u) << "automatic mipmaps show one level";
  t->Release();
}

TEST_F(ResourceTest, BufferLocksCoverTheBufferAndDiscardGivesFreshMemory) {
  IDirect3DVertexBuffer9 *vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb,
                                       nullptr),
            D3D_OK);
  BYTE *all = nullptr, *part = nullptr;
  // Offset 0 with size 0 locks the whole buffer, so all 256 bytes may be written.
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void **>(&all), 0), D3D_OK);
  std::memset(all, 0x11, 256);
  // Buffers may be locked again while locked; each lock needs its unlock.
  ASSERT_EQ(vb->Lock(64, 16, reinterpret_cast<void **>(&part), D3DLOCK_NOOVERWRITE), D3D_OK);
  // The inner lock points into the same memory as the outer one, so the fill made through the
  // first pointer is visible here before any unlock.
  EXPECT_EQ(part, all + 64);
  EXPECT_EQ(part[0], 0x11);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  // Two locks were taken and two unlocks have matched them, so a third has nothing to close.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);

  // Size 0 passes at any offset up to and including the end, so 256 is accepted and 257 is not. In
  // the last range, 1 plus 0xFFFFFFFF wraps to 0 in 32 bits. A bounds check that simply added the
  // two would let it through.
  struct Range {
    UINT offset, size;
    HRESULT expected;
  } ranges[] = {{0, 256, D3D_OK},   {255, 1, D3D_OK},   {256, 0, D3D_OK}, {200, 0, D3D_OK},
                {0, 257, D3DERR_INVALIDCALL}, {255, 2, D3DERR_INVALIDCALL}, {257, 0, D3DERR_INVALIDCALL},
                {1, 0xFFFFFFFFu, D3DERR_INVALIDCALL}};
  for (const Range &r : ranges) {
    void *p = nullptr;
    EXPECT_EQ(vb->Lock(r.offset, r.size, &p, 0), r.expected) << r.offset << "+" << r.size;
    // Unlocking after a refused lock would fail, and skipping it after a good one would leave the
    // buffer locked for the checks that follow.
    if (r.expected == D3D_OK) vb->Unlock();
  }
  EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);

  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void **>(&all), D3DLOCK_DISCARD), D3D_OK);
  // The first byte has held 0x11 since the fill above, as the locks in between wrote nothing, so a
  // different value means that the memory was replaced.
  EXPECT_NE(all[0], 0x11) << "a discarding lock does not show the old contents";
  vb->Unlock();
  D3DVERTEXBUFFER_DESC desc{};
  vb->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 256u);
  EXPECT_EQ(desc.FVF, D3DFVF_XYZ);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  vb->Release();

  // A static buffer keeps its contents through a discarding lock, which only dynamic buffers honour.
  IDirect3DIndexBuffer9 *ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  WORD *indices = nullptr;
  ib->Lock(0, 0, reinterpret_cast<void **>(&indices), 0);
  // Twelve bytes hold six 16-bit indices, so index 5 is the last one.
  indices[5] = 0x4242;
  ib->Unlock();
  ib->Lock(0, 0, reinterpret_cast<void **>(&indices), D3DLOCK_DISCARD);
  EXPECT_EQ(indices[5], 0x4242);
  ib->Unlock();
  ib->Release();
}

TEST_F(ResourceTest, BufferCreationChecks) {
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  // A position of three floats takes 12 bytes, so 8 cannot hold one vertex.
  EXPECT_EQ(device->CreateVertexBuffer(8, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL)
      << "shorter than one vertex";
  EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_SCRATCH, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_RENDERTARGET, 0, D3DPOOL_DEFAULT, &vb, nullptr),
            D3DERR_INVALIDCALL);
  // A second stream's format carries no position: two four-float texture sets are 32 bytes a vertex.
  const DWORD tangentFrames = D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE4(1);
  // At 32 bytes a vertex, 16 bytes are too few, while the 64 used next hold two.
  EXPECT_EQ(device->CreateVertexBuffer(16, 0, tangentFrames, D3DPOOL_DEFAULT, &vb, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, tangentFrames, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  D3DVERTEXBUFFER_DESC vbDesc{};
  vb->GetDesc(&vbDesc);
  EXPECT_EQ(vbDesc.FVF, tangentFrames);
  vb->Release();
  // Index buffers take the two index formats, so a colour format is refused.
  EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  D3DINDEXBUFFER_DESC desc{};
  ib->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
  ib->Release();
}

TEST_F(ResourceTest, DeclarationsKeepTheirElements) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {1, 8, D3DDECLTYPE_SHORT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9 *decl = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
  UINT count = 0;
  // With no array given, the call just reports how many elements there are. The second call needs
  // room for that many, end marker included.
  ASSERT_EQ(decl->GetDeclaration(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 5u) << "the count includes the end marker";
  D3DVERTEXELEMENT9 back[5] = {};
  ASSERT_EQ(decl->GetDeclaration(back, &count), D3D_OK);
  // An element is two 16-bit fields and four bytes, 8 bytes with no padding, so a byte comparison
  // is exact.
  EXPECT_EQ(std::memcmp(back, elements, sizeof elements), 0);
  decl->Release();

  // Each entry breaks one rule. Streams and usage indices stop at 15, so 16 is too high for both.
  // Usage 14 is one past the last defined usage, and an offset of 2 is not a multiple of 4.
  struct Bad {
    const char *what;
    D3DVERTEXELEMENT9 element;
  } bad[] = {
      {"stream", {16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}},
      {"type", {0, 0, D3DDECLTYPE_UNUSED, 0, D3DDECLUSAGE_POSITION, 0}},
      {"method", {0, 0, D3DDECLTYPE_FLOAT3, 7, D3DDECLUSAGE_POSITION, 0}},
      {"usage", {0, 0, D3DDECLTYPE_FLOAT3, 0, 14, 0}},
      {"usage index", {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 16}},
      {"offset", {0, 2, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}},
  };
  for (const Bad &b : bad) {
    // The end marker is added so that the element itself is the thing refused.
    const D3DVERTEXELEMENT9 one[] = {b.element, D3DDECL_END()};
    decl = reinterpret_cast<IDirect3DVertexDeclaration9 *>(1);
    EXPECT_EQ(device->CreateVertexDeclaration(one, &decl), D3DERR_INVALIDCALL) << b.what;
    EXPECT_EQ(decl, nullptr);
  }
  // The second position starts at 12, right after the first, so the two do not overlap and the
  // repeated usage is what remains to refuse.
  const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     D3DDECL_END()};
  EXPECT_EQ(device->CreateVertexDeclaration(twice, &decl), D3DERR_INVALIDCALL) << "same usage twice";
  std::vector<D3DVERTEXELEMENT9> endless(70, D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0});
  // Offsets run 0, 4, 8 and on to 276, so every four-byte element is aligned and starts where the
  // one before it ends.
  for (size_t i = 0; i < endless.size(); ++i) endless[i].Offset = static_cast<WORD>(4 * i);
  EXPECT_EQ(device->CreateVertexDeclaration(endless.data(), &decl), D3DERR_INVALIDCALL) << "no end in 64 elements";
  EXPECT_EQ(device->CreateVertexDeclaration(nullptr, &decl), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, ShadersKeepTheirTokenStreamWithUnknownComments) {
  // Version 1 instruction tokens carry no length, so a reader must know how many operands each
  // opcode takes. The def shows why: its constants include 0xBF800000 and 0x80000000, which have
  // the top bit set just as parameter tokens do. The comment token does give its length, two
  // tokens here, so its contents can be stepped over unread.
  const DWORD vs11[] = {
      D3DVS_VERSION(1, 1),
      D3DSHADER_COMMENT(2), MAKEFOURCC('F', 'M', 'H', 'L'), 0x12345678,  // a compiled program's own data
      0x0000001F, 0x80000000, 0x900F0000,                                // dcl_position v0
      D3DSIO_DEF, 0xA00F0001, 0x3F800000, 0xBF800000, 0x00000000, 0x80000000,  // def c1 with negative values
      0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40004,                    // m4x4 oPos, v0, c4
      D3DVS_END()};
  IDirect3DVertexShader9 *vs = nullptr;
  ASSERT_EQ(device->CreateVertexShader(vs11, &vs), D3D_OK);
  UINT size = 0;
  ASSERT_EQ(vs->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, sizeof vs11);
  // GetFunction counts in bytes, hence the division by 4 to get the number of tokens.
  std::vector<DWORD> back(size / 4);
  ASSERT_EQ(vs->GetFunction(back.data(), &size), D3D_OK);
  EXPECT_EQ(std::memcmp(back.data(), vs11, sizeof vs11), 0);
  // Four bytes cannot hold the stream, and the call fails instead of copying a part of it.
  UINT small = 4;
  EXPECT_EQ(vs->GetFunction(back.data(), &small), D3DERR_INVALIDCALL);
  vs->Release();

  // From version 2 on, an instruction token holds its operand count in bits 24 to 27: 0x03000042
  // is followed by three tokens and 0x02000001 by two.
  const DWORD ps20[] = {D3DPS_VERSION(2, 0),
                        0x0200001F, 0x80000000, 0xB0030000,        // dcl t0.xy
                        0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800,  // texld r0, t0, s0
                        0x02000001, 0x800F0800, 0x80E40000,        // mov oC0, r0
                        D3DPS_END()};
  IDirect3DPixelShader9 *ps = nullptr;
  ASSERT_EQ(device->CreatePixelShader(ps20, &ps), D3D_OK);
  ps->GetFunction(nullptr, &size);
  EXPECT_EQ(size, sizeof ps20);
  ps->Release();

  const DWORD noEnd[] = {D3DPS_VERSION(2, 0), 0x02000001, 0x800F0800, 0x80E40000, 0x0000FFFE};
  // This is a complete vertex shader, so the pixel shader call has nothing but its kind to object
  // to.
  const DWORD wrongKind[] = {D3DVS_VERSION(2, 0), D3DVS_END()};
  const DWORD badVersion[] = {D3DPS_VERSION(4, 0), D3DPS_END()};
  const DWORD badOpcode[] = {D3DPS_VERSION(2, 0), 0x0000007F, D3DPS_END()};
  // The noEnd stream is not in this table; it is tried separately below, from a longer vector.
  struct Bad {
    const char *what;
    const DWORD *tokens;
  } bad[] = {{"wrong kind", wrongKind}, {"version", badVersion}, {"opcode", badOpcode}, {"null", nullptr}};
  for (const Bad &b : bad) {
    ps = reinterpret_cast<IDirect3DPixelShader9 *>(1);
    EXPECT_EQ(device->CreatePixelShader(b.tokens, &ps), D3DERR_INVALIDCALL) << b.what;
    EXPECT_EQ(ps, nullptr);
  }
  // The last token is a comment whose size runs on: what follows it in memory is zero-filled here,
  // so the walk stops at the first bad instruction rather than reading on.
  std::vector<DWORD> runaway(noEnd, noEnd + 5);
  runaway.resize(64, 0x80000000u);
  EXPECT_EQ(device->CreatePixelShader(runaway.data(), &ps), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, ShaderVersionsAboveTheAdapterAreRefused) {
  // This test needs its own device, made on the weak adapter and with vertex processing in
  // software, before it creates any shader.
  MakeDevice({WeakAdapter()}, WindowedParams(320, 240, D3DFMT_D16), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  // The stream is a plain move from v0 to r0 and is well formed for version 1.1, which leaves the
  // version as the reason for the refusal.
  const DWORD ps11[] = {D3DPS_VERSION(1, 1), 0x00000001, 0x800F0000, 0x90E40000, D3DPS_END()};
  IDirect3DPixelShader9 *ps = nullptr;
  EXPECT_EQ(device->CreatePixelShader(ps11, &ps), D3DERR_INVALIDCALL);
  // Software vertex processing runs any vertex shader.
  const DWORD vs30[] = {D3DVS_VERSION(3, 0), D3DVS_END()};
  IDirect3DVertexShader9 *vs = nullptr;
  // The same device takes a version 3.0 vertex shader, so the adapter's limit on pixel shaders
  // must not be applied to vertex shaders here.
  ASSERT_EQ(device->CreateVertexShader(vs30, &vs), D3D_OK);
  vs->Release();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
