// Arbitrary bytes as shader assembly: the assembler must neither crash nor leak, and whatever it
// accepts must be a well-formed program whose size the bytecode reader finds again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "d3dx9shader.h"
#include "Support/CheckedBuffers.h"
#include "Support/SameInclude.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  CSameInclude include(text, static_cast<UINT>(size));
  const D3DXMACRO defines[] = {{"FUZZ", "1"}, {nullptr, nullptr}};
  LPD3DXBUFFER shader = nullptr;
  LPD3DXBUFFER errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text, static_cast<UINT>(size), defines, &include, 0, &shader, &errors);
  if (SUCCEEDED(hr)) CheckProgram(shader);
  CheckErrors(errors);
  return 0;
}
