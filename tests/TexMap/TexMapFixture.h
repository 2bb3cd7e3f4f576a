// A stand-in device for texture loading, image files made in memory, and a scene's loading context.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/TexMap/CubeRegistry.h"
#include "Engine/Graphics/TexMap/Map.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Scene/Scene.pb.h"
#include "ImageGenerators.h"

// Base for tests that load textures on a test device. A test registers image bytes with AddImage,
// describes them with Record, loads them through LoadInto and reads texels back with the static
// helpers. TearDown resets the process-wide settings that tests change, so one test's size
// modifier, mip levels or refused sizes do not reach the next.
class TexMapTest : public DeviceTest {
protected:
  void TearDown() override {
    // The cache gives up its textures while the device is still in place; the base class tears
    // down last.
    m_Context.textureCache.Clear();
    CubeRegistry::Clear();
    // 0 means that no size is refused.
    fernmoor::d3d9::RefuseTexturesFrom(0);
    Map::SetTextureSizeModifier(nullptr);
    GetTextureMipLevels() = TextureMipLevels();
    DeviceTest::TearDown();
  }

  // An adapter whose desktop (the display the format checks ask about) has this format.
  // A windowed back buffer must match the desktop, so the device takes the desktop's format.
  void UseDisplayFormat(D3DFORMAT format) {
    if (format == D3DFMT_X8R8G8B8) {
      CreateDevice(fernmoor::d3d9::StandardAdapter());
      return;
    }
    // The old device is let go before the adapter table is replaced beneath it.
    ReleaseDevice();
    fernmoor::d3d9::AdapterDesc adapter = fernmoor::d3d9::StandardAdapter();
    adapter.desktopMode.Format = format;
    fernmoor::d3d9::SetAdapterTable({adapter});
    m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    // ASSERT macros leave just this helper, so the calling test carries on after a failure here.
    ASSERT_NE(m_D3D, nullptr);
    m_Params = D3DPRESENT_PARAMETERS{};
    m_Params.BackBufferWidth = 256;
    m_Params.BackBufferHeight = 256;
    m_Params.BackBufferFormat = format;
    m_Params.BackBufferCount = 1;
    m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_Params.Windowed = TRUE;
    m_Params.EnableAutoDepthStencil = TRUE;
    m_Params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &m_Params, &m_Device),
              D3D_OK);
    // Code that reaches the device through the singleton must see the one just made.
    CRenderDevice::Instance()->SetDevice(m_Device);
  }

  // An embedded image of the scene.
  void AddImage(const std::string &name, const std::string &data) {
    // The context keeps the address of the element, so m_Images is a deque: growing it at the end
    // leaves earlier elements where they are, which a vector would not promise. Adding a name
    // again points the context at the newer image.
    m_Images.emplace_back();
    m_Images.back().set_name(name);
    m_Images.back().set_data(data);
    m_Context.images[name] = &m_Images.back();
  }

  // Width and height are what the record claims and need not match the image file. The order of
  // `files` is the order of the flip-book frames.
  static ScenePack::TextureMap Record(const std::vector<std::string> &files, int width = 0, int height = 0,
                                      int addressModes = 0) {
    ScenePack::TextureMap record;
    record.set_typename_("Diffuse");
    record.set_addressmodes(addressModes);
    record.set_texcoordchannel(0);
    record.set_width(width);
    record.set_height(height);
    for (const std::string &file : files) record.add_texture(file);
    return record;
  }

  void LoadInto(Map &map, const ScenePack::TextureMap &record, const std::string &prefix = std::string()) {
    map.Load(record, m_Context.images, m_Context, prefix);
  }

  static ScenePackTool::Picture Solid(uint32_t size, uint32_t argb) {
    return ScenePackTool::MakeSolidPicture(size, size, argb);
  }
  // Pixels run row by row from the top: in a 2x2 picture, element 1 is texel (1, 0) and element 3
  // is texel (1, 1). `argb` must hold width * height values, which is not checked here.
  static ScenePackTool::Picture Pixels(uint32_t width, uint32_t height, std::vector<uint32_t> argb) {
    ScenePackTool::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(argb);
    return picture;
  }

  // The cast is unchecked, so the argument must be a 2D texture and not a cube.
  static D3DFORMAT TopFormat(IDirect3DBaseTexture9 *texture) {
    D3DSURFACE_DESC desc{};
    static_cast<IDirect3DTexture9 *>(texture)->GetLevelDesc(0, &desc);
    return desc.Format;
  }
  static D3DSURFACE_DESC LevelDesc(IDirect3DTexture9 *texture, UINT level = 0) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    return desc;
  }
  // One texel of a 32-bit level.
  static uint32_t Texel(IDirect3DTexture9 *texture, UINT x, UINT y, UINT level = 0) {
    D3DLOCKED_RECT rect{};
    // A failed lock gives a marker value, so that the caller's comparison fails instead of reading
    // an unset pointer.
    if (FAILED(texture->LockRect(level, &rect, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    uint32_t value;
    // Rows are Pitch bytes apart, which may be more than width * 4.
    std::memcpy(&value, static_cast<const uint8_t *>(rect.pBits) + y * rect.Pitch + x * 4, 4);
    texture->UnlockRect(level);
    return value;
  }
  static uint32_t CubeTexel(IDirect3DCubeTexture9 *cube, UINT face, UINT x, UINT y) {
    D3DLOCKED_RECT rect{};
    if (FAILED(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &rect, nullptr, D3DLOCK_READONLY)))
      return 0xDEADBEEF;
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t *>(rect.pBits) + y * rect.Pitch + x * 4, 4);
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    return value;
  }

  // A managed texture whose every level is filled with `value` (a texel of the format's size).
  IDirect3DTexture9 *MakeTexture(UINT size, UINT levels, D3DFORMAT format, uint32_t value) {
    IDirect3DTexture9 *texture = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded and null
    // is returned; callers check for it. On success the caller owns the one reference and must
    // release it.
    EXPECT_EQ(m_Device->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (!texture) return nullptr;
    // With 0 bytes a texel the loops below copy nothing, so `value` has no effect on a DXT
    // texture. For smaller formats the low bytes of `value` are used, as with 0x5123 for a 16-bit
    // texel.
    const UINT bytes = GetPixelFormatDescription(format).bits / 8;  // 0 for compressed formats
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      const D3DSURFACE_DESC desc = LevelDesc(texture, level);
      D3DLOCKED_RECT rect{};
      texture->LockRect(level, &rect, nullptr, 0);
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          std::memcpy(static_cast<uint8_t *>(rect.pBits) + y * rect.Pitch + x * bytes, &value, bytes);
      texture->UnlockRect(level);
    }
    return texture;
  }

  TextureLoadingContext m_Context;
  std::deque<ScenePack::TextureImage> m_Images;
};
