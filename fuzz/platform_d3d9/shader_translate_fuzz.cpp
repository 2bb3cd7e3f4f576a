// Arbitrary shader bytecode through the device's reader (CreateVertexShader/CreatePixelShader on the null back
// end) and straight through the GL translator, which the null back end never reaches. The first byte picks
// the stage and the sampler kinds a ps_1_x program is translated for; the rest is the token stream.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GlShaderTranslator.h"
#include "Support/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static IDirect3DDevice9 *device = MakeFuzzDevice();
  if (size < 1) return 0;
  const bool pixel = data[0] & 1;
  std::array<fernmoor::d3d9::SamplerKind, 16> kinds{};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    kinds[i] = static_cast<fernmoor::d3d9::SamplerKind>(((data[0] >> 1) + i) % 3);
  std::vector<DWORD> tokens((size - 1) / sizeof(DWORD));
  if (!tokens.empty()) std::memcpy(tokens.data(), data + 1, tokens.size() * sizeof(DWORD));

  const fernmoor::d3d9::GlslStage stage = fernmoor::d3d9::TranslateShader(tokens, pixel, kinds);
  if (stage.ok == stage.source.empty()) std::abort();  // a translation has text, a refusal has none
  if (!stage.ok && stage.error.empty()) std::abort();  // and a refusal says why

  if (device && !tokens.empty()) {
    // The device reads as far as the end token, as the interface has it: end tokens follow, more than the
    // longest jump an instruction or a comment can make.
    tokens.resize(tokens.size() + 0x8000 + 16, 0x0000FFFF);
    if (pixel) {
      IDirect3DPixelShader9 *shader = nullptr;
      if (SUCCEEDED(device->CreatePixelShader(tokens.data(), &shader)) && shader) shader->Release();
    } else {
      IDirect3DVertexShader9 *shader = nullptr;
      if (SUCCEEDED(device->CreateVertexShader(tokens.data(), &shader)) && shader) shader->Release();
    }
  }
  return 0;
}
