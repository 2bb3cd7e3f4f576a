// Vertex declarations and shaders: objects that keep what they were made from.
#pragma once

#include <vector>

#include "Resources.h"

namespace fernmoor::d3d9 {

class CVertexDeclaration9 final : public IDirect3DVertexDeclaration9, public CDeviceChild {
 public:
  CVertexDeclaration9(CDevice9 *device, std::vector<D3DVERTEXELEMENT9> elements);
  FERNMOOR_D3D9_IUNKNOWN
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return GetDeviceRef(device); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 *elements, UINT *count) override;
  // Elements including the end marker.
  const std::vector<D3DVERTEXELEMENT9> &Elements() const { return m_elements; }
  // Bit n set when the declaration reads stream n.
  UINT StreamMask() const { return m_streamMask; }

 private:
  std::vector<D3DVERTEXELEMENT9> m_elements;
  UINT m_streamMask = 0;
};

// Checks a declaration the way Direct3D does; counts the elements before the end marker.
HRESULT ValidateDeclaration(const D3DVERTEXELEMENT9 *elements, UINT *count);

// Walks a shader token stream: the version token, instructions and comments, up to the end token.
// Unknown comment tokens (such as a compiled program's own data) are kept as they are.
struct ShaderParse {
  HRESULT result = D3DERR_INVALIDCALL;
  DWORD version = 0;
  UINT tokenCount = 0;  // including version and end tokens
};
ShaderParse ParseShader(const DWORD *tokens, bool pixelShader);

template <class I, bool kPixel>
class TShader9 final : public I, public CDeviceChild {
 public:
  TShader9(CDevice9 *device, const DWORD *tokens, UINT count, DWORD version)
      : CDeviceChild(device), m_tokens(tokens, tokens + count), m_version(version) {}
  FERNMOOR_D3D9_IUNKNOWN
  HRESULT GetDevice(IDirect3DDevice9 **device) override { return GetDeviceRef(device); }
  HRESULT GetFunction(void *data, UINT *size) override;
  const std::vector<DWORD> &Tokens() const { return m_tokens; }
  DWORD Version() const { return m_version; }

 private:
  std::vector<DWORD> m_tokens;
  DWORD m_version;
};

using CVertexShader9 = TShader9<IDirect3DVertexShader9, false>;
using CPixelShader9 = TShader9<IDirect3DPixelShader9, true>;

}  // namespace fernmoor::d3d9
