// Texture files as a scene pack's maps meet them: the DDS mip cut, then the diffuse, alpha and environment
// kinds loading the (possibly cut) file on a headless device. The first byte picks the levels to cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TexMap/AlphaMap.h"
#include "Engine/Graphics/TexMap/CubeRegistry.h"
#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "Engine/Graphics/TexMap/EnvironmentMap.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Scene/Scene.pb.h"
#include "Support/FuzzDevice.h"

namespace {

IDirect3DDevice9 *MakeDevice() {
  IDirect3DDevice9 *device = MakeFuzzDevice();
  if (device) CRenderDevice::Instance()->SetDevice(device);
  return device;
}

// Every load is asked at 16x16, so a wider record asks for a cut.
class Sixteen : public Map::CTextureSizeModifier {
public:
  void ModifyTextureSize(const std::string &, UINT &width, UINT &height) override { width = height = 16; }
};

uint32_t Read32(const uint8_t *p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

void CheckCut(std::string_view file, UINT skip) {
  const std::vector<uint8_t> cut = CutDdsMipLevels(file, skip);
  if (cut.empty()) return;
  // A cut keeps the header and a tail of the file, and only ever shrinks the sizes and the level count.
  const auto *in = reinterpret_cast<const uint8_t *>(file.data());
  if (cut.size() <= 128 || cut.size() >= file.size()) std::abort();
  if (std::memcmp(cut.data() + 128, in + file.size() - (cut.size() - 128), cut.size() - 128) != 0) std::abort();
  if (Read32(cut.data() + 12) > Read32(in + 12) || Read32(cut.data() + 16) > Read32(in + 16)) std::abort();
  if (Read32(cut.data() + 28) >= Read32(in + 28)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static IDirect3DDevice9 *device = MakeDevice();
  static Sixteen sixteen;
  if (!device || size < 1 || size > (1u << 20)) return 0;
  const UINT skip = data[0] & 0x80 ? 0xFFFFFFFFu : data[0] & 0x0F;
  const std::string file(reinterpret_cast<const char *>(data + 1), size - 1);
  CheckCut(file, skip);

  ScenePack::TextureImage image;
  image.set_name("fuzz.dds");
  image.set_data(file);
  ScenePack::TextureMap record;
  record.set_width(static_cast<int32_t>(16u << (data[0] & 0x07)));
  record.set_height(16);
  record.add_texture("fuzz.dds");
  Map::SetTextureSizeModifier(&sixteen);
  {
    TextureLoadingContext context;
    context.images["fuzz.dds"] = &image;
    DiffuseMap diffuse;
    AlphaMap alpha;
    EnvironmentMap environment;
    diffuse.Load(record, context.images, context);
    alpha.Load(record, context.images, context);
    environment.Load(record, context.images, context);
    CubeRegistry::Clear();
  }
  Map::SetTextureSizeModifier(nullptr);
  CRenderDevice::Instance()->m_TotalMemory = 0;
  CRenderDevice::Instance()->m_LoadedTextureMemory = 0;
  return 0;
}
