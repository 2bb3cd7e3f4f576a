/*
 * Maps Direct3D 9 state values to OpenGL ones and sends them to the GL context and to sampler
 * objects. The mapping functions are plain switches whose default case absorbs any value they do
 * not list. Applying render states happens in two halves: a full snapshot is built from the device
 * state and the target, then compared with the previous snapshot so that GL is called only where a
 * group differs, except stencil, which is resent whole. Samplers keep a similar cache but rewrite
 * every parameter on any change. Both caches mirror GL state, so they hold only while nothing else
 * touches it.
 */
#include "GlRenderStates.h"

#include <algorithm>
#include <cstring>

namespace fernmoor::d3d9 {

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0f, where a cast
// would give 1065353216.0f. The memcpy keeps this within the aliasing rules.
float StateFloat(DWORD value) {
  float f;
  std::memcpy(&f, &value, sizeof f);
  return f;
}

// The two "both" factors have no case here and would fall to GL_ONE, so Apply has to replace them
// before it calls this.
GLenum GlBlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

GLenum GlBlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum GlCompareFunc(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum GlStencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLint GlAddressMode(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL packs both Direct3D filters into one enum. Anything but POINT and NONE, anisotropic included,
// counts as linear; POINT with a LINEAR mip filter gives GL_NEAREST_MIPMAP_LINEAR.
GLint GlMinFilter(DWORD minFilter, DWORD mipFilter) {
  const bool linear = minFilter != D3DTEXF_POINT && minFilter != D3DTEXF_NONE;
  switch (mipFilter) {
    case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
}

GLint GlMagFilter(DWORD magFilter) {
  return magFilter == D3DTEXF_POINT || magFilter == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR;
}

GLenum GlPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

UINT GlVertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  // Without this early return, strips and fans would report 2 vertices and a line strip 1 for a
  // draw of nothing. Otherwise 4 triangles read 12 vertices as a list and 6 as a strip.
  if (primitives == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return primitives * 3;
  }
}

namespace {

void Enable(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

}  // namespace

void CGlRenderStates::Apply(const DeviceState &state, const GlTargetInfo &target, bool pretransformed) {
  const auto &rs = state.renderStates;
  // Value-initialised, so the fields of a feature that is off stay zero. Two snapshots then
  // compare equal even if, say, ZFUNC changed while the depth test was off.
  Applied a{};
  a.scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
  if (a.scissor) a.scissorRect = {state.scissor.left, state.scissor.top, state.scissor.right, state.scissor.bottom};
  a.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  if (a.blend) {
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // The two "both" factors set the source and destination at once.
    if (src == D3DBLEND_BOTHSRCALPHA) src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA) src = D3DBLEND_INVSRCALPHA, dst = D3DBLEND_SRCALPHA;
    // A target without alpha holds whatever alpha was drawn; Direct3D reads 1 there.
    const bool destAlphaOne = target.withoutAlpha & 1;
    auto factor = [&](DWORD blend) {
      // With destination alpha taken as 1, DESTALPHA is 1, INVDESTALPHA is 1 - 1 = 0, and the
      // saturate factor for colour, min(As, 1 - Ad), is 0 as well.
      if (destAlphaOne && blend == D3DBLEND_DESTALPHA) return static_cast<GLenum>(GL_ONE);
      if (destAlphaOne && (blend == D3DBLEND_INVDESTALPHA || blend == D3DBLEND_SRCALPHASAT))
        return static_cast<GLenum>(GL_ZERO);
      return GlBlendFactor(blend);
    };
    a.src = factor(src), a.dst = factor(dst), a.op = GlBlendOp(rs[D3DRS_BLENDOP]);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
      a.srcAlpha = factor(rs[D3DRS_SRCBLENDALPHA]), a.dstAlpha = factor(rs[D3DRS_DESTBLENDALPHA]);
      a.opAlpha = GlBlendOp(rs[D3DRS_BLENDOPALPHA]);
    } else {
      // Alpha follows colour here, so the separate GL calls below serve both cases.
      a.srcAlpha = a.src, a.dstAlpha = a.dst, a.opAlpha = a.op;
    }
    a.blendFactor = rs[D3DRS_BLENDFACTOR];
  }
  // Both conditions must hold: a target without a depth buffer turns the test off whatever ZENABLE
  // says. Any value but D3DZB_FALSE, D3DZB_USEW included, enables the ordinary depth test.
  a.depthTest = target.depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  if (a.depthTest) {
    a.depthFunc = GlCompareFunc(rs[D3DRS_ZFUNC]);
    a.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
    a.bias = StateFloat(rs[D3DRS_DEPTHBIAS]);
    a.slopeBias = StateFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  }
  a.stencil = target.stencil && rs[D3DRS_STENCILENABLE] != 0;
  if (a.stencil) {
    // Direct3D's front faces are the clockwise ones, as GL's are here (glFrontFace(GL_CW)).
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // Index 0 is the front face and 1 the back. Without two-sided mode both entries name the same
    // state, so the loop below fills the two faces alike.
    const D3DRENDERSTATETYPE func[2] = {D3DRS_STENCILFUNC, twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC};
    const D3DRENDERSTATETYPE fail[2] = {D3DRS_STENCILFAIL, twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL};
    const D3DRENDERSTATETYPE zfail[2] = {D3DRS_STENCILZFAIL, twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL};
    const D3DRENDERSTATETYPE pass[2] = {D3DRS_STENCILPASS, twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS};
    for (int face = 0; face < 2; ++face) {
      a.stencilFunc[face] = GlCompareFunc(rs[func[face]]);
      a.stencilFail[face] = GlStencilOp(rs[fail[face]]);
      a.stencilZFail[face] = GlStencilOp(rs[zfail[face]]);
      a.stencilPass[face] = GlStencilOp(rs[pass[face]]);
    }
    // Only the low eight bits are kept, so a mask of 0xFFFFFFFF is stored as 0xFF.
    a.stencilRef = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    a.stencilMask = rs[D3DRS_STENCILMASK] & 0xFF;
    a.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK] & 0xFF;
  }
  a.cull = rs[D3DRS_CULLMODE];
  // Copied one by one because the first of these state numbers is not adjacent to the other three.
  a.colorMask[0] = rs[D3DRS_COLORWRITEENABLE];
  a.colorMask[1] = rs[D3DRS_COLORWRITEENABLE1];
  a.colorMask[2] = rs[D3DRS_COLORWRITEENABLE2];
  a.colorMask[3] = rs[D3DRS_COLORWRITEENABLE3];
  a.fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
  // User clip planes do not apply to pre-transformed vertices.
  a.clipPlanes = pretransformed ? 0 : rs[D3DRS_CLIPPLANEENABLE] & ((1u << kGlClipPlanes) - 1);

  // The defaulted comparison covers every field. A NaN bias never equals itself, so it makes each
  // call go on to the groups below.
  if (m_valid && a == m_last) return;
  // On the first call or after Invalidate the contents of m_last say nothing about GL, so this
  // flag overrides the comparisons with it.
  const bool all = !m_valid;
  const Applied &l = m_last;
  if (all || a.scissor != l.scissor) Enable(GL_SCISSOR_TEST, a.scissor);
  // The rectangle is kept as zeros while the test is off, hence the extra check for the test
  // having just been turned on.
  if (a.scissor && (all || !l.scissor || a.scissorRect != l.scissorRect)) {
    const auto &r = a.scissorRect;
    // Turns left, top, right, bottom into x, y, width, height: (10, 20, 110, 70) becomes (10, 20,
    // 100, 50). An inverted rectangle is cut to size 0, since glScissor rejects negative sizes.
    glScissor(r[0], r[1], std::max<LONG>(0, r[2] - r[0]), std::max<LONG>(0, r[3] - r[1]));
  }
  if (all || a.blend != l.blend) Enable(GL_BLEND, a.blend);
  if (a.blend) {
    if (all || a.src != l.src || a.dst != l.dst || a.srcAlpha != l.srcAlpha || a.dstAlpha != l.dstAlpha)
      glBlendFuncSeparate(a.src, a.dst, a.srcAlpha, a.dstAlpha);
    if (all || a.op != l.op || a.opAlpha != l.opAlpha) glBlendEquationSeparate(a.op, a.opAlpha);
    if (all || a.blendFactor != l.blendFactor) {
      // The colour is packed as ARGB with alpha in the top byte: 0x80FF0000 gives red 1.0 and
      // alpha 128/255, about 0.5.
      const DWORD f = a.blendFactor;
      glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f, ((f >> 24) & 0xFF) / 255.0f);
    }
  }
  if (all || a.depthTest != l.depthTest) Enable(GL_DEPTH_TEST, a.depthTest);
  if (a.depthTest) {
    if (all || a.depthFunc != l.depthFunc) glDepthFunc(a.depthFunc);
    if (all || a.depthWrite != l.depthWrite) glDepthMask(a.depthWrite ? GL_TRUE : GL_FALSE);
    if (all || a.bias != l.bias || a.slopeBias != l.slopeBias) {
      // Direct3D's bias is in depth units; GL's counts steps of the 24-bit depth buffer.
      const bool on = a.bias != 0 || a.slopeBias != 0;
      // GL has one offset switch per polygon mode, so the three move together and the bias also
      // holds for wireframe and point fill.
      Enable(GL_POLYGON_OFFSET_FILL, on);
      Enable(GL_POLYGON_OFFSET_LINE, on);
      Enable(GL_POLYGON_OFFSET_POINT, on);
      // The factor is 2^24 - 1: a bias of 0.0001 becomes about 1678 steps. The slope bias is
      // passed on unscaled.
      if (on) glPolygonOffset(a.slopeBias, a.bias * 16777215.0f);
    }
  } else if (all || l.depthTest) {
    // The snapshot holds zero bias while the depth test is off. Switching the offsets off here
    // keeps GL in line with that, so turning the test on again with zero bias needs no call.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_POLYGON_OFFSET_POINT);
  }
  if (all || a.stencil != l.stencil) Enable(GL_STENCIL_TEST, a.stencil);
  if (a.stencil) {
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int f = 0; f < 2; ++f) {
      glStencilFuncSeparate(faces[f], a.stencilFunc[f], a.stencilRef, a.stencilMask);
      glStencilOpSeparate(faces[f], a.stencilFail[f], a.stencilZFail[f], a.stencilPass[f]);
    }
    glStencilMask(a.stencilWriteMask);
  }
  if (all || a.cull != l.cull) {
    // The winding is set together with the cull mode, and so on the first call as well. The
    // stencil faces above depend on it too, because it decides what GL_FRONT means.
    glFrontFace(GL_CW);
    Enable(GL_CULL_FACE, a.cull == D3DCULL_CW || a.cull == D3DCULL_CCW);
    // CULLMODE names the winding that is removed: CCW (the default) removes back faces.
    if (a.cull == D3DCULL_CCW) glCullFace(GL_BACK);
    if (a.cull == D3DCULL_CW) glCullFace(GL_FRONT);
  }
  for (UINT i = 0; i < kMaxRenderTargets; ++i)
    if (all || a.colorMask[i] != l.colorMask[i]) {
      const DWORD m = a.colorMask[i];
      glColorMaski(i, (m & D3DCOLORWRITEENABLE_RED) != 0, (m & D3DCOLORWRITEENABLE_GREEN) != 0,
                   (m & D3DCOLORWRITEENABLE_BLUE) != 0, (m & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
  if (all || a.fill != l.fill) glPolygonMode(GL_FRONT_AND_BACK, a.fill);
  if (all || a.clipPlanes != l.clipPlanes)
    for (UINT i = 0; i < kGlClipPlanes; ++i) Enable(GL_CLIP_DISTANCE0 + i, (a.clipPlanes >> i) & 1);
  // Stored only after the GL calls, because `l` refers to m_last and the comparisons above need
  // the old values.
  m_last = a;
  m_valid = true;
}

// Needs a current GL context. A new sampler object holds GL's defaults, so the cache is dropped
// and the next Apply sends everything.
void CGlSampler::Create() {
  glGenSamplers(1, &m_id);
  m_valid = false;
}

// Clearing the id makes a second call do nothing.
void CGlSampler::Destroy() {
  if (m_id) glDeleteSamplers(1, &m_id);
  m_id = 0;
}

// Create must have run first. The LOD is cached apart from the states because it comes from the
// texture, and a change of it alone also rewrites the object.
void CGlSampler::Apply(const std::array<DWORD, kSamplerStateCount> &s, DWORD lod) {
  if (m_valid && s == m_last && lod == m_lastLod) return;
  glSamplerParameteri(m_id, GL_TEXTURE_WRAP_S, GlAddressMode(s[D3DSAMP_ADDRESSU]));
  glSamplerParameteri(m_id, GL_TEXTURE_WRAP_T, GlAddressMode(s[D3DSAMP_ADDRESSV]));
  glSamplerParameteri(m_id, GL_TEXTURE_WRAP_R, GlAddressMode(s[D3DSAMP_ADDRESSW]));
  const DWORD b = s[D3DSAMP_BORDERCOLOR];
  const float border[4] = {((b >> 16) & 0xFF) / 255.0f, ((b >> 8) & 0xFF) / 255.0f, (b & 0xFF) / 255.0f,
                           ((b >> 24) & 0xFF) / 255.0f};
  glSamplerParameterfv(m_id, GL_TEXTURE_BORDER_COLOR, border);
  glSamplerParameteri(m_id, GL_TEXTURE_MAG_FILTER, GlMagFilter(s[D3DSAMP_MAGFILTER]));
  // MAXMIPLEVEL (and the texture's LOD) name the largest level that may be used. Without a mip
  // filter that level is the one sampled: GL would take the base level, so the level of detail is
  // pinned to it through a nearest-level mip filter.
  const DWORD largest = std::max(s[D3DSAMP_MAXMIPLEVEL], lod);
  // With no mip filter, LINEAR minification and a largest level of 2, the filter becomes
  // GL_LINEAR_MIPMAP_NEAREST and both LOD limits become 2.0, so level 2 is sampled. With level 0
  // plain GL_LINEAR already reads the base level.
  const bool pinned = s[D3DSAMP_MIPFILTER] == D3DTEXF_NONE && largest > 0;
  const GLint minFilter = GlMinFilter(s[D3DSAMP_MINFILTER], pinned ? DWORD{D3DTEXF_POINT} : s[D3DSAMP_MIPFILTER]);
  glSamplerParameteri(m_id, GL_TEXTURE_MIN_FILTER, minFilter);
  const bool anisotropic = s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
  // Asked once, on the first call that gets here, which therefore needs a current context; the
  // answer then serves every sampler.
  static const bool kAnisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
  if (kAnisotropy)
    glSamplerParameterf(m_id, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        anisotropic ? static_cast<float>(std::clamp<DWORD>(s[D3DSAMP_MAXANISOTROPY], 1, 16)) : 1.0f);
  glSamplerParameterf(m_id, GL_TEXTURE_LOD_BIAS, StateFloat(s[D3DSAMP_MIPMAPLODBIAS]));
  glSamplerParameterf(m_id, GL_TEXTURE_MIN_LOD, static_cast<float>(largest));
  // 1000 is GL's own default and in effect means no upper limit.
  glSamplerParameterf(m_id, GL_TEXTURE_MAX_LOD, pinned ? static_cast<float>(largest) : 1000.0f);
  m_last = s;
  m_lastLod = lod;
  m_valid = true;
}

}  // namespace fernmoor::d3d9
