// The D3DX texture and surface functions on a headless device.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "ImageData.h"
#include "d3d9backend.h"
#include "d3dx9.h"

using namespace fernmoor::d3dx;

namespace {

// Gives each test a fresh Direct3D 9 device, made by SetUp on the standard adapter and dropped by
// TearDown. Tests encode small known images in memory with FileOf or DdsChain, pass the bytes to
// the D3DX calls, and read texels back as floats through Level. A test must release every texture
// and surface it obtains, because TearDown's Drop checks the device's last reference count.
class D3DXTextureTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDevice(fernmoor::d3d9::StandardAdapter()); }
  // Drop runs first so that the device goes away before the adapter table it was created with is
  // replaced.
  void TearDown() override { Drop(); fernmoor::d3d9::UseSystemAdapters(); }

  // Works on null pointers and nulls both after release, so it can run repeatedly: SetUp reaches
  // it through MakeDevice with nothing created yet, and TearDown calls it again after the test.
  void Drop() {
    if (device) {
      // Release returns the references left. Textures and surfaces hold one on their device, so a
      // count above zero means that a test forgot a Release.
      EXPECT_EQ(device->Release(), 0u) << "a texture or surface was leaked";
    }
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }

  // Replaces any current device, so a test can call it again to switch adapters, and the leak
  // check then also runs on the device being replaced. The ASSERT macros return from the function
  // they stand in, which is why this one must stay void.
  void MakeDevice(const fernmoor::d3d9::AdapterDesc &adapter, DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    Drop();
    // The table has to be set before Direct3DCreate9, so that the new object starts with this
    // single adapter as adapter 0.
    fernmoor::d3d9::SetAdapterTable({adapter});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &p, &device), D3D_OK);
  }

  // The pixels of one level, read back through a lock.
  FloatImage Level(IDirect3DTexture9 *t, UINT level) {
    D3DSURFACE_DESC d;
    // EXPECT is used here instead of ASSERT because the function returns a value, and ASSERT needs
    // a void function.
    EXPECT_EQ(t->GetLevelDesc(level, &d), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Uses the size of the level, not of the texture: level 3 of a 64x32 chain gives a rectangle
    // of 8x4.
    const RECT all = {0, 0, LONG(d.Width), LONG(d.Height)};
    FloatImage img = ReadPixels(static_cast<const BYTE *>(lr.pBits), UINT(lr.Pitch), d.Format, d.Width, d.Height,
                                all, nullptr);
    // The texels are already decoded into img at this point; lr.pBits must not be read after the
    // unlock.
    t->UnlockRect(level);
    return img;
  }

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};

// Draws squares of 2x2 texels, with red and blue as opposites and green rising by column. At (0,
// 0) the sum is 0, so red is 0; at (2, 0) it is 1 + 0, which is odd, so red is 1. Several tests
// read (2, 0) and depend on this.
FloatImage Checker(UINT w, UINT h) {
  FloatImage img(w, h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) {
      const float v = ((x / 2 + y / 2) & 1) ? 1.0f : 0.0f;
      // Green is x / w, so it stops short of 1: for a width of 24 the last column holds 23/24.
      img.at(x, y) = {v, float(x) / float(w), 1.0f - v, 1.0f};
    }
  return img;
}

// Smooth enough that JPEG's chroma subsampling changes little.
FloatImage Ramp(UINT w, UINT h) {
  FloatImage img(w, h);
  // Dividing by w - 1 and h - 1 makes the last column and row exactly 1. Both sizes must therefore
  // be at least 2, or this becomes 0/0.
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) img.at(x, y) = {float(x) / float(w - 1), float(y) / float(h - 1), 0.5f, 1.0f};
  return img;
}

// Encodes one image as a single-level file in memory. The pixels are first converted to `surface`,
// so the encoder sees them at that format's precision, and the same format is recorded in the
// info.
std::vector<BYTE> FileOf(D3DXIMAGE_FILEFORMAT format, const FloatImage &img, D3DFORMAT surface) {
  ImageSet set;
  set.surfaces.push_back(FromFloat(img, surface));
  // The values are, in order, width, height, depth, level count, pixel format, resource type and
  // file format.
  set.info = {img.width, img.height, 1, 1, surface, D3DRTYPE_TEXTURE, format};
  std::vector<BYTE> bytes;
  EXPECT_EQ(EncodeImage(format, set, &bytes), D3D_OK);
  return bytes;
}

// Builds a DDS file with a chosen number of levels, for a plain texture or, with faces == 6, a
// cube. Surfaces are pushed face by face with all levels of a face together, which is the order of
// a DDS cube file: level l of face f is at index f * levels + l.
std::vector<BYTE> DdsChain(D3DFORMAT format, UINT w, UINT h, UINT levels, UINT faces = 1) {
  ImageSet set;
  set.info = {w, h, 1, levels, format, faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  set.faces = faces;
  for (UINT f = 0; f < faces; ++f)
    for (UINT l = 0; l < levels; ++l) {
      // A side that reaches 1 stays there while the other goes on halving. For 64x32, level 5 is
      // 2x1 and level 6 is 1x1, where 32 >> 6 alone would give 0.
      FloatImage img(std::max(1u, w >> l), std::max(1u, h >> l));
      // Each face and level has its own colour so that a test can tell them apart.
      for (auto &c : img.px) c = {float(f) / 5.0f, float(l) / float(levels), 0.5f, 1.0f};
      set.surfaces.push_back(FromFloat(img, format));
    }
  std::vector<BYTE> bytes;
  EXPECT_EQ(EncodeDds(set, &bytes), D3D_OK);
  return bytes;
}

TEST_F(D3DXTextureTest, DefaultsRoundUpToPowersOfTwoAndMakeAFullChain) {
  // Neither 24 nor 10 is a power of two, so both sides have to be rounded, to 32 and 16.
  const auto png = FileOf(D3DXIFF_PNG, Checker(24, 10), D3DFMT_A8R8G8B8);
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), UINT(png.size()), &t), D3D_OK);
  D3DSURFACE_DESC d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 32u);
  EXPECT_EQ(d.Height, 16u);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  // The full chain is 32x16, 16x8, 8x4, 4x2, 2x1 and 1x1.
  EXPECT_EQ(t->GetLevelCount(), 6u);
  // The smallest level is the average of everything above: green ramps 0..1, so about a half.
  const FloatImage last = Level(t, 5);
  // Checker's green is x / 24 here, so its mean is 11.5 / 24, or about 0.48. The tolerance leaves
  // room for the scaling to 32x16 and for rounding at each level.
  EXPECT_NEAR(last.at(0, 0).g, 0.48f, 0.05f);
  EXPECT_NEAR(last.at(0, 0).a, 1.0f, 1e-3f);
  t->Release();
}

TEST_F(D3DXTextureTest, ExRequestSizesLevelsAndFormat) {
  // 40x30 is not a power of two on either side, so the rows can tell sizes kept from the file
  // (40x30) from rounded ones (64x32).
  const auto jpg = FileOf(D3DXIFF_JPG, Checker(40, 30), D3DFMT_X8R8G8B8);
  struct Case {
    const char *name;
    UINT width, height, levels;
    D3DFORMAT format;
    UINT wantW, wantH, wantLevels;
    D3DFORMAT wantFormat;
  };
  // D3DFMT_UNKNOWN lets the library choose, and the 24-bit JPEG is then expected as X8R8G8B8,
  // while D3DFMT_FROM_FILE insists on R8G8B8. A level count of 0 asks for the full chain: 16x8
  // gives 16x8, 8x4, 4x2, 2x1 and 1x1, so five levels.
  const Case cases[] = {
      {"as the file, one level", D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, D3DFMT_UNKNOWN, 40, 30, 1,
       D3DFMT_X8R8G8B8},
      {"from file", D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, D3DFMT_FROM_FILE, 40, 30, 1, D3DFMT_R8G8B8},
      {"given size and format", 16, 8, 0, D3DFMT_R5G6B5, 16, 8, 5, D3DFMT_R5G6B5},
      {"zero means default", 0, 0, 2, D3DFMT_A8R8G8B8, 64, 32, 2, D3DFMT_A8R8G8B8},
      {"DXT5 from JPEG", 64, 64, 3, D3DFMT_DXT5, 64, 64, 3, D3DFMT_DXT5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9 *t = nullptr;
    D3DXIMAGE_INFO info{};
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, jpg.data(), UINT(jpg.size()), c.width, c.height,
                                                           c.levels, 0, c.format, D3DPOOL_MANAGED,
                                                           D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, &info, nullptr, &t);
    // Only the row that wants R8G8B8 may be skipped. There is nothing to release then, as a failed
    // call gives no texture.
    if (c.wantFormat == D3DFMT_R8G8B8 && hr != D3D_OK) continue;  // a device may refuse 24-bit textures
    ASSERT_EQ(hr, D3D_OK);
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Width, c.wantW);
    EXPECT_EQ(d.Height, c.wantH);
    EXPECT_EQ(t->GetLevelCount(), c.wantLevels);
    EXPECT_EQ(d.Format, c.wantFormat);
    // The info describes the file and not the texture made from it, so it stays at 40x30 and
    // R8G8B8 in every row, even where the texture is 16x8 in R5G6B5.
    EXPECT_EQ(info.Width, 40u);
    EXPECT_EQ(info.Height, 30u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    t->Release();
  }
}

TEST_F(D3DXTextureTest, DxtFilesStayDxtByteForByte) {
  // Seven levels are the full chain of 64x32. Their greens are l / 7, so neighbours differ by
  // about 0.14, far more than the 0.02 tolerance below, which covers DXT1's six green bits with
  // their steps of 1/63, or about 0.016.
  const auto dds = DdsChain(D3DFMT_DXT1, 64, 32, 7);
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), UINT(dds.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            D3D_OK);
  D3DSURFACE_DESC d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_DXT1);
  ASSERT_EQ(t->GetLevelCount(), 7u);
  // Level 0 is the file's first 1024 bytes after the header; level 3 (8x4) follows the first three.
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The file header takes 128 bytes: a 4-byte magic and 124 bytes of description. A level of 64x32
  // is 16 by 8 blocks of 8 bytes. One memcmp over all of it needs the locked rows to be packed,
  // with a pitch of 128.
  EXPECT_EQ(std::memcmp(lr.pBits, dds.data() + 128, 16 * 8), 0);
  t->UnlockRect(0);
  // The file's own levels are used, not regenerated: each level keeps its own colour.
  for (UINT l = 0; l < 7; ++l) EXPECT_NEAR(Level(t, l).at(0, 0).g, float(l) / 7.0f, 0.02f) << l;
  t->Release();

  // A cut-down request: the top level is scaled from the file, the rest filtered down from it.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), UINT(dds.size()), 32, 16, 2, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0, nullptr,
                                                nullptr, &t),
            D3D_OK);
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_DXT1);
  // 32x16 is also the size of the file's level 1, whose green is 1/7, or about 0.14. The green of
  // 0 expected next therefore shows that level 0 was the source.
  EXPECT_EQ(d.Width, 32u);
  // The top level comes from the file's top level, scaled; the file's smaller levels are not searched.
  EXPECT_NEAR(Level(t, 0).at(0, 0).g, 0.0f, 0.02f);
  t->Release();
}

// A default-pool texture without dynamic usage cannot be locked, so the first one is checked
// through its description and level count, and the pixels are checked on the dynamic one.
TEST_F(D3DXTextureTest, DefaultPoolTexturesAreFilledThroughASystemMemoryCopy) {
  const auto png = FileOf(D3DXIFF_PNG, Checker(8, 8), D3DFMT_A8R8G8B8);
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &t),
            D3D_OK);
  D3DSURFACE_DESC d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Pool, D3DPOOL_DEFAULT);
  // The level count of 0 in the request means a full chain: 8, 4, 2 and 1.
  EXPECT_EQ(t->GetLevelCount(), 4u);
  // A dynamic one is locked and written directly.
  IDirect3DTexture9 *dyn = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, nullptr, nullptr, &dyn),
            D3D_OK);
  // Level may lock this texture because of D3DUSAGE_DYNAMIC. Red at (2, 0) is 1 in Checker, and
  // 8x8 needs no scaling, so the value is exact.
  EXPECT_EQ(Level(dyn, 0).at(2, 0).r, 1.0f);
  dyn->Release();
  t->Release();
}

TEST_F(D3DXTextureTest, WeakAdapterGetsPowerOfTwoSizesWithinItsLimit) {
  // This drops the standard device from SetUp first; TearDown later checks and releases the new
  // one.
  MakeDevice(fernmoor::d3d9::WeakAdapter(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  // 300 rounds up to 512. 2000 would round up to 2048 but is held to this adapter's limit of 1024.
  // The level count of 0 is replaced by the full chain for the longer side: 1024 is 2 to the 10th,
  // so 11 levels.
  UINT w = 300, h = 2000, levels = 0;
  D3DFORMAT f = D3DFMT_A8R8G8B8;
  ASSERT_EQ(D3DXCheckTextureRequirements(device, &w, &h, &levels, 0, &f, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(w, 512u);
  EXPECT_EQ(h, 1024u);
  EXPECT_EQ(levels, 11u);
  IDirect3DTexture9 *t = nullptr;
  // Creation applies the same adjustment by itself, without a prior check call: 100x60 becomes
  // 128x64.
  ASSERT_EQ(D3DXCreateTexture(device, 100, 60, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DSURFACE_DESC d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 128u);
  EXPECT_EQ(d.Height, 64u);
  t->Release();
}

TEST_F(D3DXTextureTest, RenderTargetTextureAndRefusedFormatsFallBack) {
  IDirect3DTexture9 *t = nullptr;
  // Direct3D 9 takes render targets in the default pool only, so the pool must be D3DPOOL_DEFAULT
  // here.
  ASSERT_EQ(D3DXCreateTexture(device, 256, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
            D3D_OK);
  D3DSURFACE_DESC d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Usage, D3DUSAGE_RENDERTARGET);
  EXPECT_EQ(d.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(t->GetLevelCount(), 1u);
  t->Release();

  // A format no adapter takes as a texture (a depth format) is swapped for a colour one.
  UINT w = 16, h = 16, levels = 1;
  // The call may rewrite the format through the pointer. Keeping the 24-bit format and moving to
  // X8R8G8B8, which has the same channels padded to 32 bits, are both accepted, as this depends on
  // the device.
  D3DFORMAT f = D3DFMT_R8G8B8;
  ASSERT_EQ(D3DXCheckTextureRequirements(device, &w, &h, &levels, 0, &f, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_TRUE(f == D3DFMT_R8G8B8 || f == D3DFMT_X8R8G8B8) << f;
}

TEST_F(D3DXTextureTest, CubeTexturesFromDdsCubesAndFromPlainImages) {
  const auto cube = DdsChain(D3DFMT_A8R8G8B8, 8, 8, 4, 6);
  IDirect3DCubeTexture9 *c = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, cube.data(), UINT(cube.size()), &c), D3D_OK);
  EXPECT_EQ(c->GetLevelCount(), 4u);
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT lr;
    // Level 1 is read instead of level 0 so that its green is not zero, which shows that both the
    // face and the level came from the right place in the file.
    ASSERT_EQ(c->LockRect(D3DCUBEMAP_FACES(face), 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE *p = static_cast<const BYTE *>(lr.pBits);
    // A8R8G8B8 lies in memory as blue, green, red, alpha, so p[2] is red. DdsChain gives red f /
    // 5, and 255 / 5 is 51 per face: face 3 holds 153.
    EXPECT_NEAR(p[2], face * 51, 1) << face;  // red channel carries the face
    // 1/4 of 255 is 63.75, stored as 64.
    EXPECT_NEAR(p[1], 64, 1) << face;         // green carries the level (1 of 4)
    c->UnlockRect(D3DCUBEMAP_FACES(face), 1);
  }
  c->Release();

  const auto png = FileOf(D3DXIFF_PNG, Checker(16, 16), D3DFMT_X8R8G8B8);
  // A file with a single flat image is also accepted as the source of a cube texture. The pointer
  // c can be reused because the first cube has been released.
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, png.data(), UINT(png.size()), &c), D3D_OK);
  D3DSURFACE_DESC d;
  c->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 16u);
  c->Release();
}

TEST_F(D3DXTextureTest, BadInputFailsWithoutATexture) {
  const auto png = FileOf(D3DXIFF_PNG, Checker(8, 8), D3DFMT_A8R8G8B8);
  // The first half still begins with the PNG signature, so this covers a file of a known type that
  // ends too early, unlike junk, which has no signature.
  std::vector<BYTE> cut(png.begin(), png.begin() + png.size() / 2);
  // TGA files have no signature at the start, and 20 bytes are enough for TGA's 18-byte header, so
  // a loader must also look at the field values to refuse these.
  const BYTE junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // A marker address that is only compared, never followed. If a failing call wrote anything to
  // its output, even null, the comparison with sentinel below would show it.
  IDirect3DTexture9 *t = reinterpret_cast<IDirect3DTexture9 *>(0x1);
  IDirect3DTexture9 *const sentinel = t;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, cut.data(), UINT(cut.size()), &t), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, junk, sizeof junk, &t), D3DXERR_INVALIDDATA);
  // Bad arguments, such as an empty buffer, a null device or a null output, give
  // D3DERR_INVALIDCALL, while bad file contents give D3DXERR_INVALIDDATA.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), 0, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(nullptr, png.data(), UINT(png.size()), &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), UINT(png.size()), nullptr), D3DERR_INVALIDCALL);
  // Here 99 is the filter for scaling the image, and it is refused. The same value as the mip
  // filter is accepted, as MipFiltersNeverFail checks.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, 99, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(t, sentinel);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, "/nonexistent/no.png", &t), D3DERR_NOTFOUND);
  IDirect3DCubeTexture9 *c = nullptr;
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, junk, sizeof junk, &c), D3DXERR_INVALIDDATA);
  EXPECT_EQ(c, nullptr);

  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, &info), D3DXERR_INVALIDDATA);
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), UINT(png.size()), &info), D3D_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
}

TEST_F(D3DXTextureTest, FilesAndResourcesLoadByName) {
  TempDir dir;
  const auto tga = FileOf(D3DXIFF_TGA, Checker(8, 4), D3DFMT_A8R8G8B8);
  // Building the string from iterators keeps zero bytes, which a TGA header contains; building it
  // from a char pointer would stop at the first one.
  const std::string path = dir.Write("font.tga", std::string(tga.begin(), tga.end()));
  IDirect3DTexture9 *t = nullptr;
  D3DXIMAGE_INFO info{};
  // A Windows-style path with backslashes names the same file.
  std::string windowsPath = path;
  for (char &ch : windowsPath)
    if (ch == '/') ch = '\\';
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, windowsPath.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                         nullptr, &t),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
  // 8x4 is already a power of two on both sides, so the default size leaves the texels where
  // Checker put them.
  EXPECT_EQ(Level(t, 0).at(2, 0).r, 1.0f);
  t->Release();

  // A null module stands for the running program itself, so the image comes from the test's own
  // resources.
  ASSERT_EQ(D3DXCreateTextureFromResourceExA(device, nullptr, "CHECKER.PNG", D3DX_DEFAULT_NONPOW2,
                                             D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                             D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &t),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(info.Width, 9u);
  t->Release();
  ASSERT_EQ(D3DXCreateTextureFromResourceA(device, nullptr, "checker.png", &t), D3D_OK);  // names ignore case
  t->Release();
  // A missing resource is reported as invalid data, unlike a missing file, which gives
  // D3DERR_NOTFOUND.
  EXPECT_EQ(D3DXCreateTextureFromResourceA(device, nullptr, "MISSING.PNG", &t), D3DXERR_INVALIDDATA);
}

TEST_F(D3DXTextureTest, LoadSurfaceConvertsScalesAndKeysColours) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  IDirect3DSurface9 *s = nullptr;
  // GetSurfaceLevel adds a reference, so s needs its own Release besides the texture's.
  ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
  // A 2x2 A8R8G8B8 source: magenta (the key), red, green, blue.
  const DWORD src[4] = {0xFFFF00FF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  const RECT srcRect = {0, 0, 2, 2};
  // The pitch of 8 is two texels of 4 bytes. Point filtering from 2x2 to 4x4 turns each source
  // texel into a 2x2 square, so the four corners checked below show the four source texels: key,
  // red, green, blue.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 8, nullptr, &srcRect,
                                      D3DX_FILTER_POINT, 0xFFFF00FF),
            D3D_OK);
  FloatImage img = Level(t, 0);
  // R5G6B5 has no alpha, so of the transparent black only the black can be seen here.
  EXPECT_EQ(ToRgba8(img.at(0, 0)).r, 0);  // keyed to transparent black
  EXPECT_EQ(ToRgba8(img.at(3, 0)).r, 255);
  EXPECT_EQ(ToRgba8(img.at(0, 3)).g, 255);
  EXPECT_EQ(ToRgba8(img.at(3, 3)).b, 255);

  // Into a sub-rectangle: the rest of the surface stays as it was.
  const RECT dest = {2, 2, 3, 3};
  // Selects the one red texel of src, at (1, 0). It goes to (2, 2), which was blue before, while
  // its neighbour (3, 3) must stay blue.
  const RECT one = {1, 0, 2, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &dest, src, D3DFMT_A8R8G8B8, 8, nullptr, &one, D3DX_FILTER_NONE, 0),
            D3D_OK);
  img = Level(t, 0);
  EXPECT_EQ(ToRgba8(img.at(2, 2)).r, 255);
  EXPECT_EQ(ToRgba8(img.at(3, 3)).b, 255);

  // The right edge of 5 is past the surface's width of 4. The call must fail, not clip the
  // rectangle.
  const RECT outside = {2, 2, 5, 3};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &outside, src, D3DFMT_A8R8G8B8, 8, nullptr, &one,
                                      D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  // A plain memory pointer carries no size, so the source rectangle is required; without it the
  // call is refused.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 8, nullptr, nullptr,
                                      D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);

  // From a file in memory and from another surface.
  const auto bmp = FileOf(D3DXIFF_BMP, Checker(4, 4), D3DFMT_X8R8G8B8);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(s, nullptr, nullptr, bmp.data(), UINT(bmp.size()), nullptr,
                                            D3DX_FILTER_NONE, 0, &info),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  IDirect3DTexture9 *t2 = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t2, nullptr), D3D_OK);
  IDirect3DSurface9 *s2 = nullptr;
  t2->GetSurfaceLevel(0, &s2);
  // Copies between different formats, from R5G6B5 to A8R8G8B8. The surface now holds the BMP's
  // Checker, whose red at (2, 0) is full in five bits and so expands to exactly 1.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(s2, nullptr, nullptr, s, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  EXPECT_LE(std::fabs(Level(t2, 0).at(2, 0).r - 1.0f), 1e-6f);
  s2->Release();
  t2->Release();
  s->Release();
  t->Release();
}

TEST_F(D3DXTextureTest, LoadSurfaceIntoPartOfADxtSurfaceKeepsTheRestOfItsBlocks) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  IDirect3DSurface9 *s = nullptr;
  t->GetSurfaceLevel(0, &s);
  // 64 white texels fill the 8x8 surface, with a pitch of 8 * 4 = 32. Four black ones fill the 2x2
  // corner, with a pitch of 2 * 4 = 8.
  std::vector<DWORD> white(64, 0xFFFFFFFF), black(4, 0xFF000000);
  const RECT all = {0, 0, 8, 8}, two = {0, 0, 2, 2}, corner = {0, 0, 2, 2};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, white.data(), D3DFMT_A8R8G8B8, 32, nullptr, &all,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  // DXT stores whole 4x4 blocks, so a 2x2 write has to decode the block, change four texels and
  // encode it again. Without the decoding step the other twelve texels would lose their white.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &corner, black.data(), D3DFMT_A8R8G8B8, 8, nullptr, &two,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  const FloatImage img = Level(t, 0);
  EXPECT_LT(img.at(0, 0).r, 0.05f);
  EXPECT_GT(img.at(3, 3).r, 0.95f);  // same block, outside the rectangle
  // This texel is in another block, which the corner write does not overlap.
  EXPECT_GT(img.at(7, 7).r, 0.95f);
  s->Release();
  t->Release();
}

TEST_F(D3DXTextureTest, FilterTextureRebuildsTheChain) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  ASSERT_EQ(t->GetLevelCount(), 4u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // Makes the left half black and the right half white. Pitch counts bytes, so the row offset is
  // added to a BYTE pointer before the cast to DWORD.
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x)
      reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = x < 4 ? 0xFF000000 : 0xFFFFFFFF;
  t->UnlockRect(0);
  // Level 0 is the source and is left alone; levels 1 to 3 are computed from it.
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  // Level 1 is four texels wide, and each covers two columns of level 0. The edge at column 4
  // falls between texels 1 and 2, so the outer ones stay pure black and white.
  EXPECT_NEAR(Level(t, 1).at(0, 0).r, 0.0f, 1e-3f);
  EXPECT_NEAR(Level(t, 1).at(3, 0).r, 1.0f, 1e-3f);
  // The single texel averages 32 black and 32 white texels. Eight bits cannot hold exactly 0.5,
  // hence the tolerance.
  EXPECT_NEAR(Level(t, 3).at(0, 0).r, 0.5f, 0.01f);
  // The chain has levels 0 to 3, so a source level of 9 does not exist.
  EXPECT_EQ(D3DXFilterTexture(t, nullptr, 9, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  t->Release();
}

TEST_F(D3DXTextureTest, SaveSurfaceAndTextureWriteFilesThatLoadBack) {
  TempDir dir;
  IDirect3DTexture9 *t = nullptr;
  const auto png = FileOf(D3DXIFF_PNG, Ramp(16, 8), D3DFMT_A8R8G8B8);
  // The size is kept at 16x8 and nothing is filtered in level 0. The level count of 0 gives five
  // levels, which the DDS chain check at the end uses.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), D3DX_DEFAULT_NONPOW2,
                                                D3DX_DEFAULT_NONPOW2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            D3D_OK);
  IDirect3DSurface9 *s = nullptr;
  t->GetSurfaceLevel(0, &s);
  struct Case {
    const char *name;
    D3DXIMAGE_FILEFORMAT format;
    float tolerance;  // on the mean difference; the lossless ones are exact everywhere
  };
  const Case cases[] = {{"shot.jpg", D3DXIFF_JPG, 0.03f},
                        {"shot.png", D3DXIFF_PNG, 0},
                        {"shot.bmp", D3DXIFF_BMP, 0},
                        {"shot.tga", D3DXIFF_TGA, 0},
                        {"shot.dds", D3DXIFF_DDS, 0}};
  // The reference is the texture as it was stored, not Ramp itself, so the rounding to eight bits
  // is not counted as a loss in saving.
  const FloatImage original = Level(t, 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), c.format, s, nullptr, nullptr), D3D_OK);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageSet back;
    ASSERT_EQ(DecodeImage(bytes.data(), bytes.size(), &back, false), D3D_OK);
    EXPECT_EQ(back.info.ImageFileFormat, c.format);
    const FloatImage got = ToFloat(back.surfaces[0]);
    ASSERT_EQ(got.width, 16u);
    float worst = 0, total = 0;
    for (size_t i = 0; i < got.px.size(); ++i) {
      // Blue is left out because Ramp holds it constant at 0.5; red and green carry the picture.
      const float d = std::fabs(got.px[i].r - original.px[i].r) + std::fabs(got.px[i].g - original.px[i].g);
      worst = std::max(worst, d);
      total += d;
    }
    EXPECT_LE(total / float(got.px.size()), c.tolerance + 1e-6f);
    // The mean could hide a single wrong texel, so the lossless formats must also have a largest
    // difference of zero.
    if (c.tolerance == 0) {
      EXPECT_EQ(worst, 0.0f);
    }
  }
  // A rectangle of the surface.
  const RECT part = {4, 2, 12, 6};
  ASSERT_EQ(D3DXSaveSurfaceToFileA((dir / "part.png").c_str(), D3DXIFF_PNG, s, nullptr, &part), D3D_OK);
  D3DXIMAGE_INFO info{};
  std::ifstream in(dir / "part.png", std::ios::binary);
  const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), &info), D3D_OK);
  // Right and bottom are exclusive: 12 - 4 is 8 and 6 - 2 is 4.
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 4u);
  // Failures: a folder that does not exist, a rectangle outside, a format we do not write.
  EXPECT_TRUE(FAILED(D3DXSaveSurfaceToFileA((dir / "no/such/dir/x.jpg").c_str(), D3DXIFF_JPG, s, nullptr, nullptr)));
  // One column too many for the 16-wide surface.
  const RECT outside = {0, 0, 17, 8};
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir / "x.png").c_str(), D3DXIFF_PNG, s, nullptr, &outside), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir / "x.hdr").c_str(), D3DXIFF_HDR, s, nullptr, nullptr), D3DERR_INVALIDCALL);
  // A refused save must not leave an empty file behind, so the rectangle has to be checked before
  // the file is created.
  EXPECT_FALSE(std::ifstream(dir / "x.png").good());
  s->Release();

  // The whole chain as DDS loads back with every level.
  ASSERT_EQ(D3DXSaveTextureToFileA((dir / "chain.dds").c_str(), D3DXIFF_DDS, t, nullptr), D3D_OK);
  IDirect3DTexture9 *back = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device, (dir / "chain.dds").c_str(), &back), D3D_OK);
  EXPECT_EQ(back->GetLevelCount(), t->GetLevelCount());
  back->Release();
  t->Release();
}

TEST_F(D3DXTextureTest, RenderTargetSurfacesAreSavedThroughACopy) {
  IDirect3DSurface9 *rt = nullptr;
  // The FALSE makes the target not lockable, so its pixels must be copied elsewhere before they
  // can be encoded. Nothing has been drawn to it, so the test checks that a file appears and not
  // what it shows.
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
  TempDir dir;
  EXPECT_EQ(D3DXSaveSurfaceToFileA((dir / "rt.jpg").c_str(), D3DXIFF_JPG, rt, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(std::ifstream(dir / "rt.jpg").good());
  rt->Release();
}

}  // namespace

namespace {

// The one texel a 1x1 source of `format` gives when loaded into a texture of `into`, with `key`.
Color LoadOne(IDirect3DDevice9 *device, D3DFORMAT format, const void *texel, D3DFORMAT into, D3DCOLOR key) {
  IDirect3DTexture9 *t = nullptr;
  EXPECT_EQ(device->CreateTexture(1, 1, 1, 0, into, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  // The failure is already recorded by the EXPECT above; returning here avoids calling through a
  // null pointer.
  if (!t) return {};
  IDirect3DSurface9 *s = nullptr;
  t->GetSurfaceLevel(0, &s);
  const RECT one = {0, 0, 1, 1};
  // The pitch of 16 is not a real row size. With a single row no second one is ever reached, so it
  // only has to be large enough for one texel.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, texel, format, 16, nullptr, &one, D3DX_FILTER_NONE, key),
            D3D_OK);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The colour is copied out by value before the unlock, while the locked memory is still valid.
  const Color c = ReadPixels(static_cast<const BYTE *>(lr.pBits), UINT(lr.Pitch), into, 1, 1, one, nullptr).at(0, 0);
  t->UnlockRect(0);
  s->Release();
  t->Release();
  return c;
}

}  // namespace

TEST_F(D3DXTextureTest, ColourKeysMatchAtTheSourcePrecisionAndSkipMissingAlpha) {
  // The key has eight bits per channel, the texel often fewer, so they are compared at the texel's
  // precision. 0x8410 in R5G6B5 is red 16, green 32, blue 16, which expand to 0x84, 0x82, 0x84,
  // matching the key 0xFF848284. Alpha counts only where the format has it: 0x7C1F is magenta with
  // its alpha bit clear, so the opaque key does not match.
  struct Case {
    const char *what;
    D3DFORMAT format;
    DWORD texel;
    D3DCOLOR key;
    bool keyed;
  } cases[] = {
      {"R5G6B5 magenta", D3DFMT_R5G6B5, 0xF81F, 0xFFFF00FF, true},
      {"R5G6B5 by its 8-bit expansion", D3DFMT_R5G6B5, 0x8410, 0xFF848284, true},
      {"R5G6B5 another colour", D3DFMT_R5G6B5, 0x07E0, 0xFFFF00FF, false},
      {"A1R5G5B5 opaque", D3DFMT_A1R5G5B5, 0xFC1F, 0xFFFF00FF, true},
      {"A1R5G5B5 alpha differs", D3DFMT_A1R5G5B5, 0x7C1F, 0xFFFF00FF, false},
      {"A4R4G4B4 half alpha", D3DFMT_A4R4G4B4, 0x8F0F, 0x88FF00FF, true},
      {"A4L4", D3DFMT_A4L4, 0xF8, 0xFF888888, true},
      {"R3G3B2", D3DFMT_R3G3B2, 0xE3, 0xFFFF00FF, true},
      {"X8R8G8B8 ignores the key's alpha", D3DFMT_X8R8G8B8, 0x00FF00FF, 0x00FF00FF, true},
      {"R5G6B5 ignores the key's alpha", D3DFMT_R5G6B5, 0xF81F, 0x80FF00FF, true},
      {"A8R8G8B8 compares alpha", D3DFMT_A8R8G8B8, 0x80FF00FF, 0xFFFF00FF, false},
  };
  for (const Case &c : cases) {
    // The texel is passed as the address of a DWORD, whatever its real size. On a little-endian
    // machine the low bytes come first, so an 8-bit or 16-bit format reads the right ones.
    const Color got = LoadOne(device, c.format, &c.texel, D3DFMT_A8R8G8B8, c.key);
    // A keyed texel is transparent black.
    EXPECT_EQ(got.a == 0.0f && got.r == 0.0f && got.g == 0.0f && got.b == 0.0f, c.keyed) << c.what;
  }
}

TEST_F(D3DXTextureTest, SignedAndUnsignedFormatsConvertWithTheBias) {
  // The low byte is u: 0x81 is -127, which maps to -1. The high byte is v: 0x7F is 127, which maps
  // to +1.
  const WORD v8u8 = 0x7F81;  // u = -1, v = +1
  Color c = LoadOne(device, D3DFMT_V8U8, &v8u8, D3DFMT_A8R8G8B8, 0);
  // From signed to unsigned the value is halved and shifted by a half, so -1 becomes 0 and +1
  // stays 1. V8U8 has no blue, and the missing channel reads as 1.
  EXPECT_NEAR(c.r, 0.0f, 0.01f);
  EXPECT_NEAR(c.g, 1.0f, 0.01f);
  EXPECT_NEAR(c.b, 1.0f, 0.01f);
  const DWORD grey = 0xFF808080;  // about the middle: no offset
  // The other direction doubles and subtracts 1: 128/255 gives about 0.004, less than half a step
  // of 1/127, so it is stored as 0.
  c = LoadOne(device, D3DFMT_A8R8G8B8, &grey, D3DFMT_V8U8, 0);
  EXPECT_NEAR(c.r, 0.0f, 0.01f);
  EXPECT_NEAR(c.g, 0.0f, 0.01f);
  const DWORD white = 0xFFFFFFFF, black = 0;
  // The ends of the range must be reached: 1 maps to +1 and 0 to -1. The first check reads alpha
  // because Q8W8V8U8 has a signed fourth channel too.
  EXPECT_NEAR(LoadOne(device, D3DFMT_A8R8G8B8, &white, D3DFMT_Q8W8V8U8, 0).a, 1.0f, 0.01f);
  EXPECT_NEAR(LoadOne(device, D3DFMT_A8R8G8B8, &black, D3DFMT_V16U16, 0).r, -1.0f, 0.01f);
  // Signed to signed keeps the values.
  const DWORD q = 0x81817F7F;
  // The low byte of q, 0x7F, is u at +1, and it must come out of V8U8 as +1 again.
  EXPECT_NEAR(LoadOne(device, D3DFMT_Q8W8V8U8, &q, D3DFMT_V8U8, 0).r, 1.0f, 0.01f);
}

TEST_F(D3DXTextureTest, KeyedFilesMoveToAFormatWithAlpha) {
  // These file formats have no alpha, so a keyed texel could not be made transparent in them. With
  // D3DFMT_UNKNOWN the texture must take the related format that does have alpha.
  struct Case {
    D3DFORMAT file, expected;
  } cases[] = {{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5}, {D3DFMT_L8, D3DFMT_A8L8}};
  for (const Case &c : cases) {
    FloatImage img(4, 4);
    // Everything is magenta, the key colour, except one green texel at (0, 0). The check below
    // reads (1, 1), which must have turned transparent.
    for (auto &p : img.px) p = {1, 0, 1, 1};
    img.at(0, 0) = {0, 1, 0, 1};
    const auto dds = FileOf(D3DXIFF_DDS, img, c.file);
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), UINT(dds.size()), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xFFFF00FF, nullptr,
                                                  nullptr, &t),
              D3D_OK);
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, c.expected) << c.file;
    // L8 keeps one luminance and no separate red, green and blue, so for that row only the choice
    // of format is checked.
    if (c.file != D3DFMT_L8) {
      EXPECT_EQ(Level(t, 0).at(1, 1).a, 0.0f) << c.file;
    }
    t->Release();
  }
}

TEST_F(D3DXTextureTest, MipFiltersNeverFail) {
  const auto png = FileOf(D3DXIFF_PNG, Checker(8, 8), D3DFMT_A8R8G8B8);
  // Mixes zero, size constants that are not filters, the value just past the last filter, an
  // arbitrary number and a valid filter. All of them must still give a texture.
  const DWORD filters[] = {0, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, D3DX_FILTER_BOX + 1, 99, D3DX_FILTER_NONE};
  for (DWORD mipFilter : filters) {
    IDirect3DTexture9 *t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, mipFilter, 0, nullptr, nullptr, &t),
              D3D_OK)
        << mipFilter;
    if (t) t->Release();
    IDirect3DCubeTexture9 *cube = nullptr;
    // A cube has one edge length instead of width and height, so the three zeros are size, level
    // count and usage.
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, png.data(), UINT(png.size()), 0, 0, 0, D3DFMT_UNKNOWN,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, mipFilter, 0, nullptr, nullptr,
                                                      &cube),
              D3D_OK)
        << mipFilter;
    if (cube) cube->Release();
  }
}

TEST(ImageHeaders, BmpAlphaDdsTenBitMasksAndMipCountsWithoutTheirFlag) {
  // A 32-bit BI_RGB bitmap whose fourth bytes are filled: its alpha is real.
  std::vector<BYTE> bmp(54 + 4, 0);
  // Sets only the low byte of each little-endian field: pixel data at 54, info header of 40 bytes,
  // width 1, height 1, one plane, 32 bits. The compression field stays 0, which is BI_RGB.
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 32;
  // The texel is stored as blue, green, red and then the fourth byte, 0x80, which must come back
  // as an alpha of 128/255.
  bmp[54] = 0x10, bmp[55] = 0x20, bmp[56] = 0x30, bmp[57] = 0x80;
  ImageSet set;
  ASSERT_EQ(DecodeBmp(bmp.data(), bmp.size(), &set, false), D3D_OK);
  EXPECT_EQ(set.info.Format, D3DFMT_A8R8G8B8);
  EXPECT_NEAR(ToFloat(set.surfaces[0]).at(0, 0).a, 128 / 255.0f, 1e-4f);
  // With every fourth byte at zero the byte is taken as padding, since reading it as alpha would
  // make the whole picture invisible.
  bmp[57] = 0;
  ASSERT_EQ(DecodeBmp(bmp.data(), bmp.size(), &set, true), D3D_OK);
  EXPECT_EQ(set.info.Format, D3DFMT_X8R8G8B8);

  // D3DX's masks for the ten-bit formats: red in the low bits is A2R10G10B10.
  const auto dds = DdsChain(D3DFMT_A2R10G10B10, 4, 4, 1);
  // Puts together a little-endian 32-bit value from four bytes of the file. The channel masks
  // follow one another from offset 92: red at 92, green at 96, blue at 100.
  const auto mask = [&](size_t at) { return UINT(dds[at] | (dds[at + 1] << 8) | (dds[at + 2] << 16) | (dds[at + 3] << 24)); };
  EXPECT_EQ(mask(92), 0x3FFu);         // red
  EXPECT_EQ(mask(100), 0x3FF00000u);   // blue
  std::vector<BYTE> swapped = dds;
  // Exchanging the red and blue masks leaves the pixel data as it was but must make the reader
  // report the other ten-bit format.
  for (int i = 0; i < 4; ++i) std::swap(swapped[92 + i], swapped[100 + i]);
  ASSERT_EQ(DecodeDds(swapped.data(), swapped.size(), &set, true), D3D_OK);
  EXPECT_EQ(set.info.Format, D3DFMT_A2B10G10R10);

  // Three levels counted without DDSD_MIPMAPCOUNT.
  std::vector<BYTE> chain = DdsChain(D3DFMT_A8R8G8B8, 4, 4, 3);
  chain[10] &= ~BYTE(0x02);  // DDSD_MIPMAPCOUNT is 0x20000: bit 1 of byte 10
  ASSERT_EQ(DecodeDds(chain.data(), chain.size(), &set, false), D3D_OK);
  // Only the flag was cleared; the count field still says 3, and the decoder has to go by that.
  EXPECT_EQ(set.info.MipLevels, 3u);
}
