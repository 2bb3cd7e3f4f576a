// State set and get of the device: every kind, checked as Direct3D 9 checks it.
#include <cmath>
#include <cstring>

#include "Device.h"

namespace fernmoor::d3d9 {

namespace {

// Guards the index into m_state.renderStates for both the setter and the getter. The valid numbers
// have gaps, so a plain range test would accept states that do not exist. The two groups of wrap
// states are not adjacent and are tested as separate ranges.
bool KnownRenderState(DWORD state) {
  switch (state) {
    case 7: case 8: case 9: case 14: case 15: case 16: case 19: case 20: case 22: case 23: case 24: case 25:
    case 26: case 27: case 28: case 29: case 34: case 35: case 36: case 37: case 38: case 48: case 52: case 53:
    case 54: case 55: case 56: case 57: case 58: case 59: case 60: case 136: case 137: case 139: case 140:
    case 141: case 142: case 143: case 145: case 146: case 147: case 148: case 151: case 152: case 154: case 155:
    case 156: case 157: case 158: case 159: case 160: case 161: case 162: case 163: case 165: case 166: case 167:
    case 168: case 170: case 171: case 172: case 173: case 174: case 175: case 176: case 178: case 179: case 180:
    case 181: case 182: case 183: case 184: case 185: case 186: case 187: case 188: case 189: case 190: case 191:
    case 192: case 193: case 194: case 195: case 206: case 207: case 208: case 209:
      return true;
    default:
      return (state >= D3DRS_WRAP0 && state <= D3DRS_WRAP7) || (state >= D3DRS_WRAP8 && state <= D3DRS_WRAP15);
  }
}

// The stage state numbers have gaps as well, hence three ranges and one single value. A type that
// passes is used directly as an index into the stage's row of m_state.stageStates.
bool KnownStageState(DWORD type) {
  return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) ||
         (type >= D3DTSS_BUMPENVLSCALE && type <= D3DTSS_TEXTURETRANSFORMFLAGS) ||
         (type >= D3DTSS_COLORARG0 && type <= D3DTSS_RESULTARG) || type == D3DTSS_CONSTANT;
}

// Row-by-column product. The result is built in a local matrix and returned by value, so an
// operand may be the very matrix the caller then assigns to, as in MultiplyTransform.
D3DMATRIX Multiply(const D3DMATRIX &a, const D3DMATRIX &b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

bool ValidColor(const D3DCOLORVALUE &) { return true; }

}  // namespace

// Maps the API's sampler numbers, which have a large gap, onto consecutive array slots. Sampler
// states and textures share this mapping, so one slot number means the same sampler in both
// tables.
int SamplerSlot(DWORD sampler) {
  if (sampler < kPixelSamplers) return static_cast<int>(sampler);
  // The displacement map sampler and the four vertex samplers have consecutive numbers and follow
  // the pixel samplers. D3DDMAPSAMPLER gets slot kPixelSamplers, and D3DVERTEXTEXTURESAMPLER3,
  // four higher, gets kPixelSamplers + 4.
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
    return static_cast<int>(kPixelSamplers + (sampler - D3DDMAPSAMPLER));
  // Callers must test for a negative slot before they index with it or cast it to DWORD.
  return -1;
}

// A valid type is its own slot, so no renumbering takes place and m_state.transforms must be
// addressable up to 511.
int TransformSlot(D3DTRANSFORMSTATETYPE type) {
  const DWORD t = static_cast<DWORD>(type);
  // The range from 256 to 511 holds the world matrices, where D3DTS_WORLD is the first. The view,
  // projection and texture matrices have lower numbers with gaps between them.
  if (t == D3DTS_VIEW || t == D3DTS_PROJECTION || (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) ||
      (t >= 256 && t < 512))
    return static_cast<int>(t);
  return -1;
}

// --- Render, stage and sampler states ---------------------------------------------------------

HRESULT CDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (!KnownRenderState(state)) return D3DERR_INVALIDCALL;
  m_state.renderStates[state] = value;
  // The new value is stored before Send is called, an order the setters here share. Send receives
  // the kind and the index but not the value.
  Send(StateKind::Render, state);
  return D3D_OK;
}

HRESULT CDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) {
  if (!value || !KnownRenderState(state)) return D3DERR_INVALIDCALL;
  *value = m_state.renderStates[state];
  return D3D_OK;
}

HRESULT CDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kTextureStages || !KnownStageState(type)) return D3DERR_INVALIDCALL;
  m_state.stageStates[stage][type] = value;
  // Stage and type are packed into one number, row by row as in a flat table. Type 5 of stage 2
  // becomes 2 * kTextureStageStateCount + 5. This stays unambiguous as long as type is below the
  // count.
  Send(StateKind::TextureStage, stage * kTextureStageStateCount + type);
  return D3D_OK;
}

HRESULT CDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) {
  if (!value || stage >= kTextureStages || !KnownStageState(type)) return D3DERR_INVALIDCALL;
  *value = m_state.stageStates[stage][type];
  return D3D_OK;
}

HRESULT CDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  const int slot = SamplerSlot(sampler);
  // The sampler state types have no gaps, so a range test is enough, unlike for render and stage
  // states.
  if (slot < 0 || type < D3DSAMP_ADDRESSU || type > D3DSAMP_DMAPOFFSET) return D3DERR_INVALIDCALL;
  m_state.samplerStates[slot][type] = value;
  // Packs the mapped slot, not the caller's sampler number, so a vertex sampler is reported by its
  // place after the pixel samplers.
  Send(StateKind::Sampler, static_cast<DWORD>(slot) * kSamplerStateCount + type);
  return D3D_OK;
}

HRESULT CDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) {
  const int slot = SamplerSlot(sampler);
  if (!value || slot < 0 || type < D3DSAMP_ADDRESSU || type > D3DSAMP_DMAPOFFSET) return D3DERR_INVALIDCALL;
  *value = m_state.samplerStates[slot][type];
  return D3D_OK;
}

// --- Transforms, viewport, scissor ------------------------------------------------------------

HRESULT CDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) {
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  m_state.transforms[slot] = *matrix;
  Send(StateKind::Transform, static_cast<DWORD>(slot));
  return D3D_OK;
}

HRESULT CDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) {
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  *matrix = m_state.transforms[slot];
  return D3D_OK;
}

// Changes the stored matrix in place and then reports it like SetTransform. Repeated calls
// therefore accumulate, and SetTransform is the way to start afresh.
HRESULT CDevice9::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) {
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  // The given matrix is applied first: new = matrix x current.
  m_state.transforms[slot] = Multiply(*matrix, m_state.transforms[slot]);
  Send(StateKind::Transform, static_cast<DWORD>(slot));
  return D3D_OK;
}

HRESULT CDevice9::SetViewport(const D3DVIEWPORT9 *viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  const CSurface9 *target = m_state.renderTargets[0].get();
  // Without a first render target there is no size to compare with, and the rectangle is accepted
  // as given.
  if (target) {
    // The sums are made in 64 bits because X and Width are 32-bit values. With X at 0xFFFFFFFF and
    // Width at 2, a 32-bit sum would wrap to 1 and pass. Here it is 4294967297 and is refused.
    const UINT64 right = static_cast<UINT64>(viewport->X) + viewport->Width;
    const UINT64 bottom = static_cast<UINT64>(viewport->Y) + viewport->Height;
    if (right > target->Width() || bottom > target->Height()) return D3DERR_INVALIDCALL;
  }
  // Written as the negation of the accepted range so that NaN, for which each comparison is false,
  // is refused too. MinZ may be greater than MaxZ, which gives a reversed depth range.
  if (!(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f && viewport->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  m_state.viewport = *viewport;
  Send(StateKind::Viewport);
  return D3D_OK;
}

HRESULT CDevice9::GetViewport(D3DVIEWPORT9 *viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_state.viewport;
  return D3D_OK;
}

HRESULT CDevice9::SetScissorRect(const RECT *rect) {
  // An empty rectangle is valid, while a reversed one is not. The bounds are not compared with the
  // render target.
  if (!rect || rect->left > rect->right || rect->top > rect->bottom) return D3DERR_INVALIDCALL;
  m_state.scissor = *rect;
  Send(StateKind::Scissor);
  return D3D_OK;
}

HRESULT CDevice9::GetScissorRect(RECT *rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = m_state.scissor;
  return D3D_OK;
}

// Called by SetRenderTarget when target 0 changes, so a viewport or scissor rectangle set earlier
// does not survive that call. It writes the state directly, without the checks of SetViewport: the
// values come from the target itself and fit by construction.
void CDevice9::ResetViewportTo(const CSurface9 &target) {
  m_state.viewport = {0, 0, target.Width(), target.Height(), 0.0f, 1.0f};
  m_state.scissor = {0, 0, static_cast<LONG>(target.Width()), static_cast<LONG>(target.Height())};
}

// --- Material, lights, clip planes ------------------------------------------------------------

HRESULT CDevice9::SetMaterial(const D3DMATERIAL9 *material) {
  if (!material) return D3DERR_INVALIDCALL;
  m_state.material = *material;
  Send(StateKind::Material);
  return D3D_OK;
}

HRESULT CDevice9::GetMaterial(D3DMATERIAL9 *material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = m_state.material;
  return D3D_OK;
}

// The fields checked depend on the light's type. Nothing is stored unless the whole description
// passes, so a refused call leaves the earlier light as it was.
HRESULT CDevice9::SetLight(DWORD index, const D3DLIGHT9 *light) {
  if (!light) return D3DERR_INVALIDCALL;
  const D3DLIGHT9 &l = *light;
  if (l.Type != D3DLIGHT_POINT && l.Type != D3DLIGHT_SPOT && l.Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  if (!ValidColor(l.Diffuse) || l.Attenuation0 < 0 || l.Attenuation1 < 0 || l.Attenuation2 < 0)
    return D3DERR_INVALIDCALL;
  // The upper limit is the square root of the largest float, about 1.84e19, so the square of an
  // accepted range still fits in a float. Directional lights have no range, and theirs is ignored.
  // NaN fails the negated test.
  if (l.Type != D3DLIGHT_DIRECTIONAL && !(l.Range >= 0.0f && l.Range <= std::sqrt(3.402823466e+38f)))
    return D3DERR_INVALIDCALL;
  // Point lights shine in all directions, so theirs may be zero. The other types need a vector
  // that is not exactly zero, though it need not have unit length.
  if (l.Type != D3DLIGHT_POINT &&
      l.Direction.x == 0.0f && l.Direction.y == 0.0f && l.Direction.z == 0.0f)
    return D3DERR_INVALIDCALL;
  // Theta is the inner cone and Phi the outer one, so they must be in order, and Phi may reach pi
  // at most. Theta 0.5 with Phi 1.0 passes, and the reverse fails.
  if (l.Type == D3DLIGHT_SPOT && !(l.Theta >= 0.0f && l.Phi >= l.Theta && l.Phi <= 3.14159266f))
    return D3DERR_INVALIDCALL;
  // Creates the slot if the index is new. Just the description is assigned, so replacing a light
  // that is already enabled leaves it enabled.
  m_state.lights[index].light = l;
  Send(StateKind::Light, index);
  return D3D_OK;
}

HRESULT CDevice9::GetLight(DWORD index, D3DLIGHT9 *light) {
  if (!light) return D3DERR_INVALIDCALL;
  // Looks the index up with find because operator[] would add a light as a side effect of asking
  // for one.
  auto it = m_state.lights.find(index);
  if (it == m_state.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT CDevice9::LightEnable(DWORD index, BOOL enable) {
  auto it = m_state.lights.find(index);
  // Disabling an unknown index takes this path too, so the default light then exists and GetLight
  // finds it.
  if (it == m_state.lights.end()) {
    // Enabling a light that was never set makes it the default light: white, directional, along +z.
    LightSlot slot;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    // The alpha of the default diffuse color is 0, not 1.
    slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = {0.0f, 0.0f, 1.0f};
    it = m_state.lights.emplace(index, slot).first;
  }
  // BOOL can hold values other than 0 and 1, so it is reduced to a bool here. GetLightEnable turns
  // it back into exactly TRUE or FALSE.
  it->second.enabled = enable != FALSE;
  Send(StateKind::LightEnable, index);
  return D3D_OK;
}

HRESULT CDevice9::GetLightEnable(DWORD index, BOOL *enable) {
  if (!enable) return D3DERR_INVALIDCALL;
  auto it = m_state.lights.find(index);
  if (it == m_state.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT CDevice9::SetClipPlane(DWORD index, const float *plane) {
  // The adapter's plane count and the size of the array are separate limits, and the index must be
  // below both.
  if (!plane || index >= m_caps.MaxUserClipPlanes || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  // The caller must supply four floats, the coefficients of the plane equation. They are copied as
  // they are, without normalizing.
  std::memcpy(m_state.clipPlanes[index].data(), plane, 4 * sizeof(float));
  Send(StateKind::ClipPlane, index);
  return D3D_OK;
}

HRESULT CDevice9::GetClipPlane(DWORD index, float *plane) {
  if (!plane || index >= m_caps.MaxUserClipPlanes || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, m_state.clipPlanes[index].data(), 4 * sizeof(float));
  return D3D_OK;
}

// --- Gamma ------------------------------------------------------------------------------------

void CDevice9::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP *ramp) {
  if (!ramp || swapChain >= m_implicitChains.size()) return;
  // Windowed devices have no gamma ramp of their own.
  if (m_implicitChains[swapChain]->Params().Windowed) return;
  // One ramp is held in the device state, not one for each chain. The chain index decides whether
  // the call is accepted and is passed on to Send.
  m_state.gammaRamp = *ramp;
  Send(StateKind::GammaRamp, swapChain);
}

// Returns the stored ramp for a windowed chain as well, where a preceding SetGammaRamp had no
// effect on it.
void CDevice9::GetGammaRamp(UINT swapChain, D3DGAMMARAMP *ramp) {
  if (!ramp || swapChain >= m_implicitChains.size()) return;
  *ramp = m_state.gammaRamp;
}

// --- Textures ---------------------------------------------------------------------------------

HRESULT CDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) {
  const int slot = SamplerSlot(stage);
  if (slot < 0) return D3DERR_INVALIDCALL;
  CResourceBase *resource = ResourceOf(texture);
  // Null unbinds the slot. A pointer that is not null but has no resource behind it is an error
  // and must not be mistaken for an unbind.
  if (texture && !resource) return D3DERR_INVALIDCALL;
  // The adapter cannot sample from these two pools. A system memory texture reaches it through
  // UpdateTexture, which copies into a default pool texture.
  if (resource && (resource->Pool() == D3DPOOL_SYSTEMMEM || resource->Pool() == D3DPOOL_SCRATCH))
    return D3DERR_INVALIDCALL;
  IDirect3DBaseTexture9 *old = m_state.textures[slot];
  // Binding the same texture again skips the reference changes, but Send still runs below.
  if (old != texture) {
    // The new texture is held before the old one is let go, and the slot is already overwritten
    // when the old one is released. If that release destroys the old texture, the slot no longer
    // points to it.
    if (resource) resource->AddInternal();
    m_state.textures[slot] = texture;
    if (old) ResourceOf(old)->ReleaseInternal();
  }
  Send(StateKind::Texture, static_cast<DWORD>(slot));
  return D3D_OK;
}

HRESULT CDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture) {
  const int slot = SamplerSlot(stage);
  if (!texture || slot < 0) return D3DERR_INVALIDCALL;
  *texture = m_state.textures[slot];
  // The caller owns this reference and must release it. An empty slot gives null and D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// --- Streams, indices, declarations, shaders --------------------------------------------------

HRESULT CDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) {
  if (stream >= m_caps.MaxStreams || stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  if (stride > m_caps.MaxStreamStride) return D3DERR_INVALIDCALL;
  // Offset 0 works on every adapter. Other offsets need the cap and must also be multiples of 4,
  // so 12 can pass and 10 cannot.
  if (offset != 0 && !(m_caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET)) return D3DERR_INVALIDCALL;
  if (offset % 4 != 0) return D3DERR_INVALIDCALL;
  StreamSlot &slot = m_state.streams[stream];
  // The interface pointer is cast without a check, so the buffer must be one that
  // CreateVertexBuffer made. The index, declaration and shader setters depend on the same
  // condition.
  slot.buffer.Set(static_cast<CVertexBuffer9 *>(buffer));
  // When the stream is unbound, the offset and stride are cleared, so GetStreamSource does not
  // return values left from an earlier call.
  slot.offset = buffer ? offset : 0;
  slot.stride = buffer ? stride : 0;
  Send(StateKind::StreamSource, stream);
  return D3D_OK;
}

HRESULT CDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride) {
  if (!buffer || !offset || !stride || stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  const StreamSlot &slot = m_state.streams[stream];
  *buffer = slot.buffer.get();
  if (*buffer) (*buffer)->AddRef();
  *offset = slot.offset;
  *stride = slot.stride;
  return D3D_OK;
}

HRESULT CDevice9::SetStreamSourceFreq(UINT stream, UINT setting) {
  if (stream >= kMaxStreams || stream >= m_caps.MaxStreams) return D3DERR_INVALIDCALL;
  // The top two bits select the kind, and the lower 30 hold the count. They share one number:
  // D3DSTREAMSOURCE_INDEXEDDATA combined with 100 instances is 0x40000064.
  const UINT kind = setting & (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
  if (kind == (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA)) return D3DERR_INVALIDCALL;
  // Stream 0 cannot carry instance data; a frequency of 0 is not one.
  if (stream == 0 && kind == D3DSTREAMSOURCE_INSTANCEDATA) return D3DERR_INVALIDCALL;
  // Masks off the two kind bits, so a flag without a count is refused as well as a plain 0.
  if ((setting & 0x3FFFFFFFu) == 0) return D3DERR_INVALIDCALL;
  // The kind bits are stored along with the count, and GetStreamSourceFreq returns the number
  // exactly as it was set.
  m_state.streams[stream].frequency = setting;
  Send(StateKind::StreamFrequency, stream);
  return D3D_OK;
}

HRESULT CDevice9::GetStreamSourceFreq(UINT stream, UINT *setting) {
  if (!setting || stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  *setting = m_state.streams[stream].frequency;
  return D3D_OK;
}

HRESULT CDevice9::SetIndices(IDirect3DIndexBuffer9 *indices) {
  m_state.indices.Set(static_cast<CIndexBuffer9 *>(indices));
  Send(StateKind::Indices);
  return D3D_OK;
}

HRESULT CDevice9::GetIndices(IDirect3DIndexBuffer9 **indices) {
  if (!indices) return D3DERR_INVALIDCALL;
  *indices = m_state.indices.get();
  if (*indices) (*indices)->AddRef();
  return D3D_OK;
}

// The declaration receives its own copy of the elements, so the caller's array need not outlive
// the call. The copy is one longer than count because it includes the end marker, which
// ValidateDeclaration does not count.
HRESULT CDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **decl) {
  if (!decl) return D3DERR_INVALIDCALL;
  *decl = nullptr;
  UINT count = 0;
  const HRESULT hr = ValidateDeclaration(elements, &count);
  if (FAILED(hr)) return hr;
  for (UINT i = 0; i < count; ++i) {
    // The caps bits follow the order of the types, with UBYTE4N at bit 1. FLOAT16_4 has type
    // number 16 and UBYTE4N has 8, so the shift is 16 - 8 + 1 = 9, which is the bit 0x200 of
    // D3DDTCAPS_FLOAT16_4.
    const BYTE type = elements[i].Type;
    // Types past SHORT4 are optional and listed in the caps.
    if (type >= D3DDECLTYPE_UBYTE4N && !(m_caps.DeclTypes & (1u << (type - D3DDECLTYPE_UBYTE4N + 1))))
      return D3DERR_INVALIDCALL;
    // UBYTE4 is numbered below SHORT2 and SHORT4, which need no cap, yet it is optional itself. It
    // therefore needs this test apart from the range above.
    if (type == D3DDECLTYPE_UBYTE4 && !(m_caps.DeclTypes & D3DDTCAPS_UBYTE4)) return D3DERR_INVALIDCALL;
  }
  *decl = new CVertexDeclaration9(this, std::vector<D3DVERTEXELEMENT9>(elements, elements + count + 1));
  return D3D_OK;
}

// Clearing the declaration with null keeps the current vertex format, while setting one resets it
// to 0. Together with SetFVF this keeps the two from being in force at once.
HRESULT CDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) {
  m_state.declaration.Set(static_cast<CVertexDeclaration9 *>(decl));
  // A declaration replaces the flexible vertex format.
  if (decl) m_state.fvf = 0;
  Send(StateKind::VertexDeclaration);
  return D3D_OK;
}

HRESULT CDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9 **decl) {
  if (!decl) return D3DERR_INVALIDCALL;
  *decl = m_state.declaration.get();
  if (*decl) (*decl)->AddRef();
  return D3D_OK;
}

HRESULT CDevice9::SetFVF(DWORD fvf) {
  m_state.fvf = fvf;
  // The counterpart of SetVertexDeclaration: a real format drops the declaration. An fvf of 0
  // clears the format and leaves a bound declaration alone.
  if (fvf) m_state.declaration.Reset();
  Send(StateKind::Fvf);
  return D3D_OK;
}

// Gives 0 after a declaration has been set, since that call clears the stored format.
HRESULT CDevice9::GetFVF(DWORD *fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = m_state.fvf;
  return D3D_OK;
}

// Shared by both shader kinds. T is the class to create and is named by the caller, while Shader
// is the interface and is deduced from the output pointer.
template <class T, class Shader>
HRESULT CDevice9::CreateShader(const DWORD *function, Shader **shader, bool pixel) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  // The API passes no length for the byte code, so the parser must find its end. Its token count
  // tells the new object how much there is, and a parse error is returned unchanged.
  const ShaderParse parse = ParseShader(function, pixel);
  if (FAILED(parse.result)) return parse.result;
  const DWORD limit = pixel ? m_caps.PixelShaderVersion : m_caps.VertexShaderVersion;
  // Only the major and minor numbers compare; a software device runs every vertex shader.
  const bool software = !pixel && (m_behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING));
  // The high word of a version tells vertex from pixel shaders, and the low word holds major and
  // minor. Version 3.0 gives 0x0300, which is above a limit of 2.0 at 0x0200 and is refused.
  if (!software && (parse.version & 0xFFFF) > (limit & 0xFFFF)) return D3DERR_INVALIDCALL;
  *shader = new T(this, function, parse.tokenCount, parse.version);
  return D3D_OK;
}

// The last argument must agree with the class named in the template argument, because it selects
// both the parser's rules and the caps limit.
HRESULT CDevice9::CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader) {
  return CreateShader<CVertexShader9>(function, shader, false);
}

HRESULT CDevice9::CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader) {
  return CreateShader<CPixelShader9>(function, shader, true);
}

HRESULT CDevice9::SetVertexShader(IDirect3DVertexShader9 *shader) {
  m_state.vertexShader.Set(static_cast<CVertexShader9 *>(shader));
  Send(StateKind::VertexShader);
  return D3D_OK;
}

// An unbound shader is not an error: the caller gets null and D3D_OK, with no reference to
// release.
HRESULT CDevice9::GetVertexShader(IDirect3DVertexShader9 **shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = m_state.vertexShader.get();
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT CDevice9::SetPixelShader(IDirect3DPixelShader9 *shader) {
  m_state.pixelShader.Set(static_cast<CPixelShader9 *>(shader));
  Send(StateKind::PixelShader);
  return D3D_OK;
}

HRESULT CDevice9::GetPixelShader(IDirect3DPixelShader9 **shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = m_state.pixelShader.get();
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

// --- Shader constants -------------------------------------------------------------------------

// Constants are registers of `width` values; start and count are in registers.
template <class T>
HRESULT CDevice9::SetConstants(T *table, UINT registers, UINT width, UINT start, const T *data, UINT count,
                               StateKind kind) {
  // The count is compared with the space left instead of adding it to start, since that sum could
  // wrap. With 256 registers, start 10 and count 0xFFFFFFFF, the sum would be 9, while here the
  // count exceeds 246 and is refused.
  if (start > registers || count > registers - start) return D3DERR_INVALIDCALL;
  // Tested before the data pointer, so an empty range succeeds with null data and causes no Send.
  // The start must still be valid, and may equal the number of registers.
  if (count == 0) return D3D_OK;
  if (!data) return D3DERR_INVALIDCALL;
  // Start and count are scaled by width to get from registers to values. With four floats per
  // register, start 5 and count 2 skip 20 floats and copy 8, which is 32 bytes.
  std::memcpy(table + static_cast<size_t>(start) * width, data, static_cast<size_t>(count) * width * sizeof(T));
  // Reports the first register alone. Float, integer and boolean constants of one shader kind
  // share the same StateKind, so neither the count nor the type can be told from this call.
  Send(kind, start);
  return D3D_OK;
}

// The reading twin of SetConstants, with the same range rules and the same order of checks. It
// leaves the device state untouched, so there is no Send.
template <class T>
HRESULT CDevice9::GetConstants(const T *table, UINT registers, UINT width, UINT start, T *data, UINT count) const {
  if (start > registers || count > registers - start) return D3DERR_INVALIDCALL;
  if (count == 0) return D3D_OK;
  if (!data) return D3DERR_INVALIDCALL;
  std::memcpy(data, table + static_cast<size_t>(start) * width, static_cast<size_t>(count) * width * sizeof(T));
  return D3D_OK;
}

// Passing the first register's data as a flat table relies on the registers lying next to each
// other in memory, four values each, without padding. The integer constants are passed in the same
// way.
HRESULT CDevice9::SetVertexShaderConstantF(UINT start, const float *data, UINT count) {
  return SetConstants(m_state.vsConstF[0].data(), kVertexConstantsF, 4, start, data, count,
                      StateKind::VertexShaderConstant);
}
HRESULT CDevice9::GetVertexShaderConstantF(UINT start, float *data, UINT count) {
  return GetConstants(m_state.vsConstF[0].data(), kVertexConstantsF, 4, start, data, count);
}
HRESULT CDevice9::SetVertexShaderConstantI(UINT start, const int *data, UINT count) {
  return SetConstants(m_state.vsConstI[0].data(), kConstantsI, 4, start, data, count,
                      StateKind::VertexShaderConstant);
}
HRESULT CDevice9::GetVertexShaderConstantI(UINT start, int *data, UINT count) {
  return GetConstants(m_state.vsConstI[0].data(), kConstantsI, 4, start, data, count);
}
// Boolean constants have one value per register, so the width is 1 and the count equals the number
// of BOOLs copied. They are stored as given, without being reduced to TRUE or FALSE.
HRESULT CDevice9::SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) {
  return SetConstants(m_state.vsConstB.data(), kConstantsB, 1, start, data, count, StateKind::VertexShaderConstant);
}
HRESULT CDevice9::GetVertexShaderConstantB(UINT start, BOOL *data, UINT count) {
  return GetConstants(m_state.vsConstB.data(), kConstantsB, 1, start, data, count);
}
// Pixel shaders have a table and a register limit of their own for floats. The integer and boolean
// limits are the same constants as for vertex shaders, though the tables are separate.
HRESULT CDevice9::SetPixelShaderConstantF(UINT start, const float *data, UINT count) {
  return SetConstants(m_state.psConstF[0].data(), kPixelConstantsF, 4, start, data, count,
                      StateKind::PixelShaderConstant);
}
HRESULT CDevice9::GetPixelShaderConstantF(UINT start, float *data, UINT count) {
  return GetConstants(m_state.psConstF[0].data(), kPixelConstantsF, 4, start, data, count);
}
HRESULT CDevice9::SetPixelShaderConstantI(UINT start, const int *data, UINT count) {
  return SetConstants(m_state.psConstI[0].data(), kConstantsI, 4, start, data, count,
                      StateKind::PixelShaderConstant);
}
HRESULT CDevice9::GetPixelShaderConstantI(UINT start, int *data, UINT count) {
  return GetConstants(m_state.psConstI[0].data(), kConstantsI, 4, start, data, count);
}
HRESULT CDevice9::SetPixelShaderConstantB(UINT start, const BOOL *data, UINT count) {
  return SetConstants(m_state.psConstB.data(), kConstantsB, 1, start, data, count, StateKind::PixelShaderConstant);
}
HRESULT CDevice9::GetPixelShaderConstantB(UINT start, BOOL *data, UINT count) {
  return GetConstants(m_state.psConstB.data(), kConstantsB, 1, start, data, count);
}

}  // namespace fernmoor::d3d9
