// Arbitrary bytes as HLSL through D3DXCompileShader: the first byte picks the profile, the rest is the text.
// The compiler must neither crash nor leak; a program it gives is read back by the bytecode reader, and its
// error text is one zero-terminated string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Support/CheckedBuffers.h"
#include "Support/SameInclude.h"
#include "d3dx9shader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  static const char *const kProfiles[] = {"vs_2_0", "ps_2_0", "vs_3_0", "ps_3_0", "vs_1_1", "ps_1_4", "ps_2_b", "vs_2_a"};
  const char *profile = kProfiles[data[0] % 8];
  const char *text = reinterpret_cast<const char *>(data + 1);
  const UINT length = static_cast<UINT>(size - 1);
  CSameInclude include(text, length);
  const D3DXMACRO defines[] = {{"FUZZ", "1"}, {nullptr, nullptr}};
  LPD3DXBUFFER shader = nullptr;
  LPD3DXBUFFER errors = nullptr;
  // The handler makes the request uncached, so every input is compiled.
  const HRESULT hr = D3DXCompileShader(text, length, defines, &include, "main", profile, 0, &shader, &errors, nullptr);
  if (SUCCEEDED(hr)) CheckProgram(shader);
  CheckErrors(errors);
  return 0;
}
