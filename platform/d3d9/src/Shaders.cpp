/*
 * Checks vertex declarations and shader code handed in as raw arrays, and gives back stored copies
 * on request. Neither input comes with a length, so each check walks to an end marker and stops at
 * a fixed limit if none turns up. The sizes found that way tell how much of the input belongs to
 * it. Shader instructions are stepped over by length, not interpreted.
 */
#include "Shaders.h"

#include <cstring>
#include <set>
#include <utility>

#include "Device.h"
#include "DeviceState.h"

namespace fernmoor::d3d9 {

namespace {

// A shader longer than this is taken to have lost its end token.
constexpr UINT kMaxShaderTokens = 1u << 20;

// The high word tells pixel shaders from vertex shaders, so one kind is refused where the other is
// expected.
bool KnownVersion(DWORD version, bool pixel) {
  const DWORD type = version & 0xFFFF0000u;
  if (type != (pixel ? 0xFFFF0000u : 0xFFFE0000u)) return false;
  const DWORD major = D3DSHADER_VERSION_MAJOR(version);
  const DWORD minor = D3DSHADER_VERSION_MINOR(version);
  switch (major) {
    case 1:
      return pixel ? minor <= 4 : minor <= 1;
    case 2:
      return minor <= 1;  // 2_0 and 2_x
    case 3:
      return minor == 0;
    default:
      return false;
  }
}

// The opcodes form two runs with a gap between them. Comment, phase and end tokens lie outside
// both, so ParseShader must deal with them first.
bool KnownOpcode(DWORD opcode) {
  return opcode <= D3DSIO_DEFI || (opcode >= D3DSIO_TEXCOORD && opcode <= D3DSIO_BREAKP);
}

}  // namespace

// Sets count only on success, to the number of elements before the end marker; count itself must
// not be null. One pass beyond the maximum is made so that a full declaration can still show its
// marker.
HRESULT ValidateDeclaration(const D3DVERTEXELEMENT9 *elements, UINT *count) {
  if (!elements) return D3DERR_INVALIDCALL;
  std::set<std::pair<BYTE, BYTE>> usages;
  for (UINT i = 0; i < MAXD3DDECLLENGTH + 1; ++i) {
    const D3DVERTEXELEMENT9 &e = elements[i];
    if (e.Stream == 0xFF) {
      if (e.Type != D3DDECLTYPE_UNUSED) return D3DERR_INVALIDCALL;
      *count = i;
      return D3D_OK;
    }
    if (i == MAXD3DDECLLENGTH) break;
    if (e.Stream >= kMaxStreams || e.Type >= D3DDECLTYPE_UNUSED || e.Method > MAXD3DDECLMETHOD ||
        e.Usage > MAXD3DDECLUSAGE || e.UsageIndex > MAXD3DDECLUSAGEINDEX || (e.Offset % 4) != 0)
      return D3DERR_INVALIDCALL;
    // No usage and index pair may occur twice, even in different streams.
    if (!usages.insert({e.Usage, e.UsageIndex}).second) return D3DERR_INVALIDCALL;
  }
  return D3DERR_INVALIDCALL;
}

CVertexDeclaration9::CVertexDeclaration9(CDevice9 *device, std::vector<D3DVERTEXELEMENT9> elements)
    : CDeviceChild(device), m_elements(std::move(elements)) {
  // Reads the member because the parameter has been moved from. The range check also passes over
  // an end marker, whose stream of 0xFF would be an invalid shift.
  for (const D3DVERTEXELEMENT9 &e : m_elements)
    if (e.Stream < kMaxStreams) m_streamMask |= 1u << e.Stream;
}

HRESULT CVertexDeclaration9::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DVertexDeclaration9) {
    *object = static_cast<IDirect3DVertexDeclaration9 *>(this);
    AddPublic();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// With no buffer, only the count is reported. A nonzero count smaller than needed is refused
// without copying.
HRESULT CVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9 *elements, UINT *count) {
  if (!count) return D3DERR_INVALIDCALL;
  const UINT n = static_cast<UINT>(m_elements.size());
  if (elements) {
    if (*count != 0 && *count < n) return D3DERR_INVALIDCALL;
    std::memcpy(elements, m_elements.data(), n * sizeof(D3DVERTEXELEMENT9));
  }
  *count = n;
  return D3D_OK;
}

// The result is set to D3D_OK only when the end token is reached, and the token count then
// includes it. The other returns leave the result at its initial value.
ShaderParse ParseShader(const DWORD *tokens, bool pixel) {
  ShaderParse parse;
  if (!tokens || !KnownVersion(tokens[0], pixel)) return parse;
  parse.version = tokens[0];
  const DWORD major = D3DSHADER_VERSION_MAJOR(parse.version);
  UINT i = 1;
  while (i < kMaxShaderTokens) {
    const DWORD token = tokens[i];
    const DWORD opcode = token & D3DSI_OPCODE_MASK;
    if (token == D3DSIO_END) {
      parse.tokenCount = i + 1;
      parse.result = D3D_OK;
      return parse;
    }
    if (token & 0x80000000u) return parse;  // a parameter where an instruction belongs
    if (opcode == D3DSIO_COMMENT) {
      i += 1 + ((token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT);
      continue;
    }
    if (opcode == D3DSIO_PHASE) {
      ++i;
      continue;
    }
    if (!KnownOpcode(opcode)) return parse;
    if (major >= 2) {
      // From model 2 on, the instruction states how many tokens follow it: a length of 3 moves on
      // by 4.
      i += 1 + ((token & D3DSI_INSTLENGTH_MASK) >> D3DSI_INSTLENGTH_SHIFT);
      continue;
    }
    // Shader model 1 has no lengths: parameters are the tokens with the top bit set, except for
    // the four raw values of a constant definition.
    if (opcode == D3DSIO_DEF) {
      // The instruction, its destination and four values make 6. The values are raw floats, and a
      // negative one has its top bit set, so that bit cannot mark where they end.
      i += 6;
      continue;
    }
    ++i;
    while (i < kMaxShaderTokens && (tokens[i] & 0x80000000u)) ++i;
  }
  return parse;
}

template <class I, bool kPixel>
HRESULT TShader9<I, kPixel>::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == (kPixel ? IID_IDirect3DPixelShader9 : IID_IDirect3DVertexShader9)) {
    *object = static_cast<I *>(this);
    AddPublic();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Sizes are in bytes, not tokens. A null buffer only asks for the size; one that is too small is
// refused and size stays unchanged.
template <class I, bool kPixel>
HRESULT TShader9<I, kPixel>::GetFunction(void *data, UINT *size) {
  if (!size) return D3DERR_INVALIDCALL;
  const UINT bytes = static_cast<UINT>(m_tokens.size() * sizeof(DWORD));
  if (data) {
    if (*size < bytes) return D3DERR_INVALIDCALL;
    std::memcpy(data, m_tokens.data(), bytes);
  }
  *size = bytes;
  return D3D_OK;
}

// The member bodies exist only in this source file, so both kinds are instantiated here for other
// files to link against.
template class TShader9<IDirect3DVertexShader9, false>;
template class TShader9<IDirect3DPixelShader9, true>;

}  // namespace fernmoor::d3d9
