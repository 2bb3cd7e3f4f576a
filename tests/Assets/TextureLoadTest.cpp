// The player's shared textures taken from its resources into a device as the show takes them: the 2D ones with
// every level, the environment as a cube, the logo from its JPEG resource at its own size.
#include <gtest/gtest.h>

#include <string>

#include "../Graphics/DeviceFixture.h"
#include "d3dx9tex.h"

namespace {

// Takes the textures from the resources linked into the test program, while the device comes from
// DeviceTest.
class PlayerTextures : public DeviceTest {
protected:
  // The bytes of the player's RT_RCDATA resource.
  static std::string Resource(const char *name) {
    // The null module means the running program itself.
    HRSRC found = FindResourceA(nullptr, name, RT_RCDATA);
    // An absent resource becomes an empty string, which the tests check before loading. Otherwise
    // the length is passed on explicitly, because image data contains zero bytes.
    if (found == nullptr) return {};
    return std::string(static_cast<const char *>(LockResource(LoadResource(nullptr, found))),
                       SizeofResource(nullptr, found));
  }
};

TEST_F(PlayerTextures, TwoDimensionalOnesLoadWithEveryLevel) {
  struct Case {
    const char *name;
    DWORD levels;
  };
  // A side of 512 halves down to 1 in 10 levels. The PNG stores a single picture, so its other
  // nine levels are made while loading.
  for (const Case &c : {Case{"SteamParticle.dds", 10}, Case{"FireParticle.dds", 10}, Case{"Firefly.dds", 10},
                        Case{"fog_map.dds", 10}, Case{"Bump.dds", 10}, Case{"Light_halo01.png", 10}}) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Resource(c.name);
    ASSERT_FALSE(bytes.empty());
    IDirect3DTexture9 *texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(m_Device, bytes.data(), static_cast<UINT>(bytes.size()), &texture),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), c.levels);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 512u);
    texture->Release();
  }
}

TEST_F(PlayerTextures, TheEnvironmentIsACube) {
  const std::string bytes = Resource("Environment.dds");
  ASSERT_FALSE(bytes.empty());
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(m_Device, bytes.data(), static_cast<UINT>(bytes.size()), &cube),
            D3D_OK);
  // The faces of a cube texture are square, so the width below is enough to know their size.
  EXPECT_EQ(cube->GetLevelCount(), 10u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 512u);
  cube->Release();
}

TEST_F(PlayerTextures, TheLogoComesFromItsJpegResourceAtItsOwnSize) {
  IDirect3DTexture9 *logo = nullptr;
  D3DXIMAGE_INFO info{};
  // "#104" means the resource with the number 104. The NONPOW2 defaults keep the picture's own
  // size; plain D3DX_DEFAULT would round the height of 384 up to 512. A single mip level is asked
  // for.
  ASSERT_EQ(D3DXCreateTextureFromResourceExA(m_Device, nullptr, "#104", D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1,
                                             0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                             nullptr, &logo),
            D3D_OK);
  // The info describes the source image, not the texture made from it, so this shows which picture
  // and file format the resource holds.
  EXPECT_EQ(info.Width, 1024u);
  EXPECT_EQ(info.Height, 384u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  logo->Release();
}

}  // namespace
