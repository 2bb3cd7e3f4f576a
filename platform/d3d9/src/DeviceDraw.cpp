// Scenes, clears, draws and ValidateDevice.
#include "Device.h"

namespace fernmoor::d3d9 {

namespace {

// Checks drawing calls and turns the good ones into work for the back end. Each of the four draw
// forms starts with CheckDrawState, which demands an open scene and yields the vertex or index
// count; the forms that read bound buffers then check that those are large enough. What passes is
// packed into a DrawCall and sent with m_state. Empty draws and a lost device are dealt with after
// the checks, so a bad call fails there too. ValidateDevice stands apart: it inspects texture
// state and draws nothing.
bool ValidPrimitive(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

// For indexed draws the result is the number of indices. Four triangles need 12 as a list but 6 as
// a strip or fan, where each triangle after the first adds one. The default is not reached from
// CheckDrawState, which turns other types away first.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

// Texture operations that each caps bit stands for (bit n is operation n + 1).
bool OpSupported(DWORD op, DWORD caps) { return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP && (caps & (1u << (op - 1))); }

}  // namespace

HRESULT CDevice9::BeginScene() {
  // Scenes do not nest. A second BeginScene fails and leaves the first scene open, so one EndScene
  // still closes it.
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

HRESULT CDevice9::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  return D3D_OK;
}

HRESULT CDevice9::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // At least one known flag is needed, and a single unknown bit fails the whole call.
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
  // Count and pointer must agree: either both describe rectangles or both are empty.
  if ((count > 0 && !rects) || (count == 0 && rects)) return D3DERR_INVALIDCALL;
  const CSurface9 *depth = m_state.depthStencil.get();
  // This test must stay ahead of the next one, which dereferences depth.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !GetFormatInfo(depth->Format()).stencil) return D3DERR_INVALIDCALL;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused as
  // well.
  if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  if (IsLost()) return D3D_OK;
  m_backend->Clear(m_state, count, rects, flags, color, z, stencil);
  return D3D_OK;
}

// Every stream that the vertex layout reads must be set and hold the vertices drawn.
HRESULT CDevice9::CheckStreams(INT64 firstVertex, UINT vertexCount) const {
  // Reached when a negative base vertex outweighs the lowest index: -11 with minIndex 10 gives -1,
  // while -10 gives 0 and passes.
  if (firstVertex < 0) return D3DERR_INVALIDCALL;
  // Without a declaration the layout comes from the FVF code, which describes stream 0 alone,
  // hence mask 1.
  const UINT streams = m_state.declaration ? m_state.declaration.get()->StreamMask() : 1u;
  for (UINT s = 0; s < kMaxStreams; ++s) {
    if (!(streams & (1u << s))) continue;
    const StreamSlot &slot = m_state.streams[s];
    if (!slot.buffer || slot.stride == 0) return D3DERR_INVALIDCALL;
    // Per-instance data does not advance with the vertex number, so the size check below would not
    // fit it. The stream must still be set and have a stride.
    if (slot.frequency & D3DSTREAMSOURCE_INSTANCEDATA) continue;
    // Offset 16, stride 32, first vertex 10 and 3 vertices end at 16 + 13 * 32 = 432 bytes; a
    // buffer of 432 passes and one of 431 fails. The 64-bit terms keep large products from
    // wrapping.
    const INT64 end = static_cast<INT64>(slot.offset) + (firstVertex + static_cast<INT64>(vertexCount)) * slot.stride;
    if (end > static_cast<INT64>(slot.buffer.get()->Size())) return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Drawing from the program's memory leaves stream 0 (and, for the indexed form, the indices) unset.
void CDevice9::ReleaseUserDrawBindings(bool indices) {
  m_state.streams[0].buffer.Reset();
  // The stream's frequency setting is not touched.
  m_state.streams[0].offset = m_state.streams[0].stride = 0;
  if (indices) m_state.indices.Reset();
}

HRESULT CDevice9::CheckDrawState(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT *vertexCount) const {
  if (!m_inScene || !ValidPrimitive(type)) return D3DERR_INVALIDCALL;
  // Comes before VerticesFor, so the count is multiplied only once it is within the cap.
  if (primitiveCount > m_caps.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
  // Either source of a vertex layout is enough; with neither, the vertices could not be
  // interpreted.
  if (!m_state.declaration && m_state.fvf == 0) return D3DERR_INVALIDCALL;
  *vertexCount = VerticesFor(type, primitiveCount);
  return D3D_OK;
}

HRESULT CDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  UINT vertices = 0;
  HRESULT hr = CheckDrawState(type, primitiveCount, &vertices);
  if (FAILED(hr)) return hr;
  hr = CheckStreams(startVertex, vertices);
  if (FAILED(hr)) return hr;
  // Placed after the checks, so wrong arguments are reported even when nothing would be drawn.
  if (primitiveCount == 0 || IsLost()) return D3D_OK;
  DrawCall draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.vertexCount = vertices;
  draw.start = startVertex;
  m_backend->Draw(m_state, draw);
  return D3D_OK;
}

HRESULT CDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                       UINT startIndex, UINT primitiveCount) {
  UINT indices = 0;
  HRESULT hr = CheckDrawState(type, primitiveCount, &indices);
  if (FAILED(hr)) return hr;
  const CIndexBuffer9 *ib = m_state.indices.get();
  if (!ib) return D3DERR_INVALIDCALL;
  // For a triangle list with startIndex 6 and 2 primitives, (6 + 6) * 2 = 24 bytes of 16-bit
  // indices must exist. Widening startIndex first keeps the sum from wrapping.
  if ((static_cast<UINT64>(startIndex) + indices) * ib->IndexSize() > ib->Size()) return D3DERR_INVALIDCALL;
  // The range comes from the caller's minIndex and numVertices; the indices themselves are not
  // read here to confirm it.
  hr = CheckStreams(static_cast<INT64>(baseVertex) + minIndex, numVertices);
  if (FAILED(hr)) return hr;
  if (primitiveCount == 0 || IsLost()) return D3D_OK;
  DrawCall draw;
  draw.type = type;
  draw.primitiveCount = primitiveCount;
  draw.vertexCount = numVertices;
  draw.indexed = true;
  draw.baseVertex = baseVertex;
  draw.minIndex = minIndex;
  draw.start = startIndex;
  m_backend->Draw(m_state, draw);
  return D3D_OK;
}

HRESULT CDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) {
  UINT count = 0;
  HRESULT hr = CheckDrawState(type, primitiveCount, &count);
  if (FAILED(hr)) return hr;
  // Failing here leaves the stream binding as it was, since the release happens only on the
  // success path.
  if (!vertices || stride == 0 || stride > m_caps.MaxStreamStride) return D3DERR_INVALIDCALL;
  if (primitiveCount > 0 && !IsLost()) {
    DrawCall draw;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertexCount = count;
    draw.userData = true;
    // Only the pointer is stored. The memory belongs to the program again once the call returns,
    // so the back end must have read or copied it by then.
    draw.userVertices = vertices;
    draw.userStride = stride;
    m_backend->Draw(m_state, draw);
  }
  // Outside the condition on purpose: an empty draw or a lost device unsets the stream too, so the
  // state afterwards does not depend on whether anything was drawn.
  ReleaseUserDrawBindings(false);
  return D3D_OK;
}

HRESULT CDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                         UINT primitiveCount, const void *indices, D3DFORMAT indexFormat,
                                         const void *vertices, UINT stride) {
  UINT count = 0;
  HRESULT hr = CheckDrawState(type, primitiveCount, &count);
  if (FAILED(hr)) return hr;
  if (!vertices || !indices || stride == 0 || stride > m_caps.MaxStreamStride) return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  if (primitiveCount > 0 && !IsLost()) {
    DrawCall draw;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    // The caller's vertex range, not count, which holds the number of indices here and serves no
    // further purpose in this form.
    draw.vertexCount = numVertices;
    draw.indexed = true;
    draw.userData = true;
    draw.minIndex = minIndex;
    draw.userVertices = vertices;
    draw.userStride = stride;
    draw.userIndices = indices;
    draw.userIndexFormat = indexFormat;
    m_backend->Draw(m_state, draw);
  }
  ReleaseUserDrawBindings(true);
  return D3D_OK;
}

HRESULT CDevice9::ValidateDevice(DWORD *passes) {
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 0;
  UINT textures = 0;
  for (UINT stage = 0; stage < kTextureStages; ++stage) {
    const auto &t = m_state.stageStates[stage];
    // The first stage with its color operation disabled ends the cascade, so later stages are not
    // checked, whatever they contain.
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    // With a cap of 4, stages 0 to 3 may be active and an active stage 4 fails.
    if (stage >= m_caps.MaxTextureBlendStages) return D3DERR_TOOMANYOPERATIONS;
    // The caps bit is the operation number less one, so operation 4 needs bit 3.
    if (!OpSupported(t[D3DTSS_COLOROP], m_caps.TextureOpCaps)) return D3DERR_UNSUPPORTEDCOLOROPERATION;
    // Disabling alpha alone is allowed and, unlike a disabled color operation, does not end the
    // loop.
    if (t[D3DTSS_ALPHAOP] != D3DTOP_DISABLE && !OpSupported(t[D3DTSS_ALPHAOP], m_caps.TextureOpCaps))
      return D3DERR_UNSUPPORTEDALPHAOPERATION;
    // Strips the complement and alpha-replicate modifiers, so a complemented texture argument,
    // 0x12, is compared as 2.
    const DWORD argMask = D3DTA_SELECTMASK;
    for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLORARG0})
      if ((t[arg] & argMask) > D3DTA_CONSTANT) return D3DERR_UNSUPPORTEDCOLORARG;
    for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0})
      if ((t[arg] & argMask) > D3DTA_CONSTANT) return D3DERR_UNSUPPORTEDALPHAARG;
  }
  for (UINT slot = 0; slot < kPixelSamplers; ++slot) {
    // Empty slots are skipped, so leftover sampler settings there cannot fail validation.
    if (!m_state.textures[slot]) continue;
    ++textures;
    const auto &s = m_state.samplerStates[slot];
    const DWORD filterCaps = m_caps.TextureFilterCaps;
    if (s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC && !(filterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC))
      return D3DERR_UNSUPPORTEDTEXTUREFILTER;
    if (s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC && !(filterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC))
      return D3DERR_UNSUPPORTEDTEXTUREFILTER;
    // The mip filter has the lower bound: anisotropic is valid for minifying and magnifying but
    // not between mip levels.
    if (s[D3DSAMP_MINFILTER] > D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] > D3DTEXF_ANISOTROPIC ||
        s[D3DSAMP_MIPFILTER] > D3DTEXF_LINEAR)
      return D3DERR_UNSUPPORTEDTEXTUREFILTER;
  }
  // Counts bound textures, whether or not an active stage uses them. On this and every earlier
  // error past the null check, *passes stays 0.
  if (textures > m_caps.MaxSimultaneousTextures) return D3DERR_TOOMANYOPERATIONS;
  *passes = 1;
  return D3D_OK;
}

}  // namespace fernmoor::d3d9
