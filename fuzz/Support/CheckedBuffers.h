// What the D3DX entry points hand back, checked and released: a program the bytecode reader finds whole
// again, and an error text that is one zero-terminated string.
#pragma once

#include <cstdlib>

#include "d3dx9shader.h"

inline void CheckProgram(LPD3DXBUFFER shader) {
  if (!shader) std::abort();
  const DWORD *code = static_cast<const DWORD *>(shader->GetBufferPointer());
  if (D3DXGetShaderSize(code) != shader->GetBufferSize()) std::abort();
  shader->Release();
}

inline void CheckErrors(LPD3DXBUFFER errors) {
  if (!errors) return;
  const char *message = static_cast<const char *>(errors->GetBufferPointer());
  if (errors->GetBufferSize() == 0 || message[errors->GetBufferSize() - 1] != '\0') std::abort();
  errors->Release();
}
