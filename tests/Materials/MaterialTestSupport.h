// Materials on the stand-in device: the process-wide effect manager made afresh for every test over the
// program's resources plus an in-memory storage of the test's own effect descriptions.
#pragma once

#include <string>
#include <vector>

#include "../Effects/EffectTestSupport.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Storage/MainStorage.h"

namespace materials_test {

using effects_test::LogCapture;

// One line each for name and condition, as meta effects need them.
inline std::string EffectText(const std::string &name, const std::vector<std::string> &textures,
                              const std::string &techniques) {
  std::string condition = "<Condition>";
  for (const std::string &texture : textures) condition += "<Texture>" + texture + "</Texture>";
  condition += "</Condition>";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Effect>\n<Name>" + name + "</Name>\n" + condition + "\n" +
         techniques + "</Effect>\n";
}

// A technique of `passes` passes that each read the given variables as texture-stage values.
inline std::string TechniqueText(const std::string &name, int passes, const std::vector<std::string> &variables = {}) {
  std::string text = "  <Technique>\n    <Name>" + name + "</Name>\n";
  for (int i = 0; i < passes; ++i) {
    text += "    <Pass>\n      <Stage>\n        <TextureStageState State=\"ColorOp\" Value=\"Modulate\"/>\n";
    for (const std::string &variable : variables)
      text += "        <TextureStageState State=\"ResultArg\" Value=\"Variable:" + variable + "\"/>\n";
    text += "      </Stage>\n    </Pass>\n";
  }
  return text + "  </Technique>\n";
}

class MaterialTest : public effects_test::DeviceTest {
protected:
  void SetUp() override {
    effects_test::DeviceTest::SetUp();
    EffectManager::DestroyInstance();
    Storage::CMainStorage::Instance()->AddStorage(&effects, true);
    savedAutoMix = AutoDiffuseMixEffects;
  }
  void TearDown() override {
    AutoDiffuseMixEffects = savedAutoMix;
    EffectManager::DestroyInstance();
    Storage::CMainStorage::Instance()->RemoveStorage(&effects);
    for (IDirect3DTexture9 *texture : textures) texture->Release();
    textures.clear();
    effects_test::DeviceTest::TearDown();
  }
  EffectManager &Manager() { return *EffectManager::Instance(Storage::CMainStorage::Instance()); }
  // The render device keeps its transforms across tests: a test that set them puts identities back.
  static void ResetTransforms() {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
      CRenderDevice::Instance()->SetTransform(t, &identity);
  }

  // A small texture of the test's own (the maps do not own theirs).
  IDirect3DTexture9 *MakeTexture() {
    IDirect3DTexture9 *texture = nullptr;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (texture) textures.push_back(texture);
    return texture;
  }
  // Gives a map row a texture and marks it loaded, as loading from a record does.
  void LoadRow(Material &material, int row) {
    MapSlot &slot = material.effect.mapTable[std::size_t(row)];
    slot.map->AddTexture(MakeTexture());
    slot.loaded = true;
    material.dirty = true;
  }

  effects_test::MemoryStorage effects;
  std::vector<IDirect3DTexture9 *> textures;
  int savedAutoMix = 1;
};

}  // namespace materials_test
