// The fixed-function keys: what of the device's state shapes the generated programs, made at every draw.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "GlFixedFunction.h"
#include "GlFixedFunctionText.h"

namespace fernmoor::d3d9 {

// Reduces device state and vertex layout to small byte keys that decide the text of the generated
// programs. MakeFixedFunctionKey reads the layout once, builds the pixel half when no pixel shader
// is set, then the vertex half when no vertex shader is set; the vertex half looks at the finished
// pixel half to output only the coordinates the stages sample. Settings that cannot matter are
// left out or zeroed, so that equivalent states share a key. MakePixelEpilogueKey separately
// covers fog, alpha test and sprites. A state that changes the generated text must be in a key,
// while plain values such as colours belong in the uniform block.
static_assert(std::has_unique_object_representations_v<FixedFunctionVertexKey>);
// Hashing reads raw bytes, so a padding byte or a float member (0.0 and -0.0 are equal but differ
// in bits) would break it; either one fails to compile here.
static_assert(std::has_unique_object_representations_v<FixedFunctionPixelKey>);
static_assert(std::has_unique_object_representations_v<FixedFunctionKey>);
static_assert(std::has_unique_object_representations_v<PixelEpilogueKey>);

namespace {

// Eight bytes at a time through a multiply-xorshift mix: the keys have no padding, so equal keys
// hash alike, and a key is hashed at every draw.
size_t HashBytes(const void *data, size_t size) {
  const auto *p = static_cast<const unsigned char *>(data);
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    // Multiplication carries only upwards, so the high bits are folded back down before the next
    // word.
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  // Takes the last 0 to 7 bytes, the rest of tail staying zero: a 20-byte key is two words and 4
  // tail bytes.
  std::memcpy(&tail, p + i, size - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

UINT DeclTypeComponents(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2: return 2;
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N: return 3;
    case D3DDECLTYPE_UNUSED: return 0;
    default: return 4;
  }
}

// What the layout offers the vertex side.
struct LayoutFacts {
  // The flags stand for usage index 0, except specular, which is COLOR index 1. A texCoordSize of
  // 0 means that the layout lacks the set.
  bool pretransformed = false, normal = false, diffuse = false, specular = false, pointSize = false, weights = false;
  std::array<uint8_t, kTextureStages> texCoordSize{};
};

LayoutFacts ReadLayout(const std::vector<D3DVERTEXELEMENT9> &layout) {
  LayoutFacts f;
  for (const D3DVERTEXELEMENT9 &e : layout) {
    // Stream 0xFF marks the end element of a Direct3D declaration, which carries no data.
    if (e.Stream == 0xFF || e.Type == D3DDECLTYPE_UNUSED) continue;
    switch (e.Usage) {
      // The |= keeps a flag once set, so a later element with another usage index cannot clear it.
      case D3DDECLUSAGE_POSITIONT: f.pretransformed |= e.UsageIndex == 0; break;
      case D3DDECLUSAGE_NORMAL: f.normal |= e.UsageIndex == 0; break;
      case D3DDECLUSAGE_PSIZE: f.pointSize |= e.UsageIndex == 0; break;
      case D3DDECLUSAGE_BLENDWEIGHT: f.weights |= e.UsageIndex == 0; break;
      case D3DDECLUSAGE_COLOR:
        if (e.UsageIndex == 0) f.diffuse = true;
        if (e.UsageIndex == 1) f.specular = true;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        if (e.UsageIndex < kTextureStages) f.texCoordSize[e.UsageIndex] = static_cast<uint8_t>(DeclTypeComponents(e.Type));
        break;
      default: break;
    }
  }
  return f;
}

// A colour the vertices do not carry falls back to the material: D3DMCS_COLOR2 with only a diffuse
// colour in the layout gives kFromMaterial.
uint8_t MaterialSource(DWORD source, const LayoutFacts &f) {
  if (source == D3DMCS_COLOR1 && f.diffuse) return kFromColor1;
  if (source == D3DMCS_COLOR2 && f.specular) return kFromColor2;
  return kFromMaterial;
}

uint8_t TextureKind(IDirect3DBaseTexture9 *texture) {
  if (!texture) return kTextureNone;
  switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE: return kTexture2D;
    case D3DRTYPE_CUBETEXTURE: return kTextureCube;
    case D3DRTYPE_VOLUMETEXTURE: return kTextureVolume;
    default: return kTextureNone;
  }
}

bool ValidOp(DWORD op) { return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP; }

// An argument the operation ignores is stored as 0, so stale values in it do not make a new key.
// Since 0 is also D3DTA_DIFFUSE, readers must ask StageOpArgs which arguments count.
uint8_t ArgIfUsed(DWORD arg, bool used) {
  return used ? static_cast<uint8_t>(arg & (D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) : 0;
}

// Besides the arguments that name the texture, the last four operations sample it implicitly.
bool ReadsTexture(uint8_t op, uint8_t arg0, uint8_t arg1, uint8_t arg2) {
  const unsigned mask = StageOpArgs(op);
  auto is = [](uint8_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  return ((mask & 1) && is(arg0)) || ((mask & 2) && is(arg1)) || ((mask & 4) && is(arg2)) ||
         op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM || op == D3DTOP_BUMPENVMAP ||
         op == D3DTOP_BUMPENVMAPLUMINANCE;
}

void MakePixelKey(const DeviceState &state, const LayoutFacts &facts, bool vertexShader, FixedFunctionPixelKey &key) {
  key.used = 1;
  const auto &rs = state.renderStates;
  key.specular = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
  key.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0;
  key.pointSprite = rs[D3DRS_POINTSPRITEENABLE] ? 1 : 0;
  UINT count = 0;
  // The first disabled or invalid stage ends the cascade: MODULATE, SELECTARG1, DISABLE, MODULATE
  // counts 2, and the fourth stage never reaches the key.
  while (count < kTextureStages && ValidOp(state.stageStates[count][D3DTSS_COLOROP]) &&
         state.stageStates[count][D3DTSS_COLOROP] != D3DTOP_DISABLE)
    ++count;
  key.stageCount = static_cast<uint8_t>(count);
  for (UINT i = 0; i < count; ++i) {
    const auto &ss = state.stageStates[i];
    FixedFunctionStageKey &s = key.stages[i];
    s.colorOp = static_cast<uint8_t>(ss[D3DTSS_COLOROP]);
    unsigned mask = StageOpArgs(s.colorOp);
    s.colorArg0 = ArgIfUsed(ss[D3DTSS_COLORARG0], mask & 1);
    s.colorArg1 = ArgIfUsed(ss[D3DTSS_COLORARG1], mask & 2);
    s.colorArg2 = ArgIfUsed(ss[D3DTSS_COLORARG2], mask & 4);
    // DOTPRODUCT3 as the colour operation fills alpha too, so the alpha operation does not matter.
    if (s.colorOp != D3DTOP_DOTPRODUCT3) {
      const DWORD alphaOp = ss[D3DTSS_ALPHAOP];
      // An invalid alpha operation becomes DISABLE, for which the generator passes the current
      // alpha on.
      s.alphaOp = static_cast<uint8_t>(ValidOp(alphaOp) ? alphaOp : DWORD{D3DTOP_DISABLE});
      mask = StageOpArgs(s.alphaOp);
      s.alphaArg0 = ArgIfUsed(ss[D3DTSS_ALPHAARG0], mask & 1);
      s.alphaArg1 = ArgIfUsed(ss[D3DTSS_ALPHAARG1], mask & 2);
      s.alphaArg2 = ArgIfUsed(ss[D3DTSS_ALPHAARG2], mask & 4);
    }
    s.resultTemp = (ss[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1 : 0;
    // PREMODULATE multiplies by the next stage's texture, so this stage must sample even if its
    // own arguments do not. That looks back at the previous stage's key, so stages are filled in
    // ascending order.
    const bool reads = ReadsTexture(s.colorOp, s.colorArg0, s.colorArg1, s.colorArg2) ||
                       ReadsTexture(s.alphaOp, s.alphaArg0, s.alphaArg1, s.alphaArg2) ||
                       (i > 0 && key.stages[i - 1].colorOp == D3DTOP_PREMODULATE);
    s.texture = reads ? TextureKind(state.textures[i]) : uint8_t{kTextureNone};
    const DWORD flags = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
    if (s.texture != kTextureNone && (flags & D3DTTFF_PROJECTED)) {
      // The low byte is the coordinate count and the projected flag lies above it; the last
      // counted component is the divisor, so a count of 3 divides by z.
      UINT by = flags & 0xFF;
      if (by == 0) {
        // No count: the coordinates come as they are; a vertex shader's have four components.
        const DWORD index = ss[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        by = vertexShader ? 4 : (index < kTextureStages ? facts.texCoordSize[index] : 0);
      }
      // One component leaves nothing to divide, so it means no projection; counts above 4 are held
      // to 4, the w component.
      s.projectBy = static_cast<uint8_t>(by >= 2 ? std::min<UINT>(by, 4) : 0);
    }
  }
}

// A null pixel means that a pixel shader is set, so the coordinates it reads are unknown here and
// each available set is passed on.
void MakeVertexKey(const DeviceState &state, const LayoutFacts &facts, const FixedFunctionPixelKey *pixel,
                   FixedFunctionVertexKey &key) {
  key.used = 1;
  const auto &rs = state.renderStates;
  key.pretransformed = facts.pretransformed ? 1 : 0;
  key.hasNormal = facts.normal ? 1 : 0;
  key.hasDiffuse = facts.diffuse ? 1 : 0;
  key.hasSpecular = facts.specular ? 1 : 0;
  key.hasPointSize = facts.pointSize ? 1 : 0;
  key.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0;
  key.wholeCoordinates = pixel ? 0 : 1;
  const bool transformed = !facts.pretransformed;
  // Blending, point scaling and normalising are skipped for pretransformed vertices, and leaving
  // them out keeps those states from splitting the key.
  if (transformed) {
    const DWORD blend = rs[D3DRS_VERTEXBLEND];
    // Blending needs weights in the vertices too; without them the key asks for none, whatever the
    // render state says.
    key.blendWeights = (facts.weights && blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS) ? static_cast<uint8_t>(blend) : 0;
    key.pointScale = rs[D3DRS_POINTSCALEENABLE] ? 1 : 0;
    key.normalize = rs[D3DRS_NORMALIZENORMALS] ? 1 : 0;
  }
  if (transformed && rs[D3DRS_LIGHTING]) {
    key.lighting = 1;
    key.specular = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    if (rs[D3DRS_COLORVERTEX]) {
      key.diffuseSource = MaterialSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], facts);
      key.ambientSource = MaterialSource(rs[D3DRS_AMBIENTMATERIALSOURCE], facts);
      key.specularSource = key.specular ? MaterialSource(rs[D3DRS_SPECULARMATERIALSOURCE], facts) : 0;
      key.emissiveSource = MaterialSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], facts);
    }
    UINT n = 0;
    for (const auto &[index, slot] : state.lights) {
      if (!slot.enabled) continue;
      const D3DLIGHTTYPE type = slot.light.Type;
      // Slots follow the same walk and limit as FillFixedFunctionBlock. An unknown type is treated
      // as a point light.
      key.lightTypes[n] = static_cast<uint8_t>(type >= D3DLIGHT_POINT && type <= D3DLIGHT_DIRECTIONAL ? type : D3DLIGHT_POINT);
      if (++n == kFixedFunctionLights) break;
    }
  }
  // Table fog is computed per pixel and keyed by MakePixelEpilogueKey, so the vertex side makes a
  // factor only when no table mode is set.
  if (rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE) {
    // Pretransformed vertices have no view-space depth to work from, so their fog factor comes
    // from the specular alpha, as it does when no vertex mode is set.
    switch (transformed ? rs[D3DRS_FOGVERTEXMODE] : DWORD{D3DFOG_NONE}) {
      case D3DFOG_EXP: key.fog = kVertexFogExp; break;
      case D3DFOG_EXP2: key.fog = kVertexFogExp2; break;
      case D3DFOG_LINEAR: key.fog = kVertexFogLinear; break;
      default: key.fog = kVertexFogSpecularAlpha; break;
    }
    key.rangeFog = key.fog >= kVertexFogExp && rs[D3DRS_RANGEFOGENABLE] ? 1 : 0;
  }
  for (UINT i = 0; i < kTextureStages; ++i) {
    const DWORD tci = state.stageStates[i][D3DTSS_TEXCOORDINDEX];
    const DWORD index = tci & 0xFFFF;
    // The high word selects generated coordinates and the low word the input set: 0x00020001
    // splits into mode 2 and set 1. Modes beyond sphere mapping are taken as 0, plain
    // pass-through.
    DWORD generate = transformed ? (tci >> 16) : 0;
    if (generate > (D3DTSS_TCI_SPHEREMAP >> 16)) generate = 0;
    const uint8_t size = index < kTextureStages ? facts.texCoordSize[index] : 0;
    // With fixed-function stages, only what a stage samples; for a pixel shader, every set there is.
    const bool wanted = pixel ? (i < pixel->stageCount && pixel->stages[i].texture != kTextureNone)
                              : (generate != 0 || size != 0);
    if (!wanted) continue;
    FixedFunctionTexCoordOut &out = key.texCoords[i];
    out.generate = static_cast<uint8_t>(generate);
    // Generated coordinates read no input set, so index and size are zeroed to let such states
    // share a key.
    out.index = generate ? 0 : static_cast<uint8_t>(index < kTextureStages ? index : 0);
    out.inputSize = generate ? 0 : size;
    // The mask drops the projected flag, which the pixel key handles through projectBy; a count of
    // 0 means that the texture matrix is off.
    if (transformed) out.count = static_cast<uint8_t>(std::min<DWORD>(state.stageStates[i][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4));
  }
  // The viewer's place matters to specular light and to reflections only.
  bool reflects = false;
  for (const FixedFunctionTexCoordOut &t : key.texCoords)
    reflects |= t.generate == (D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16) || t.generate == (D3DTSS_TCI_SPHEREMAP >> 16);
  key.localViewer = transformed && rs[D3DRS_LOCALVIEWER] && (key.specular || reflects) ? 1 : 0;
}

}  // namespace

// Bit n of the result stands for argument n: 2 is argument 1 alone, 6 is arguments 1 and 2, 7 is
// all three. The pixel text generator uses the same masks, so a new operation must be right here
// for both key and text.
unsigned StageOpArgs(uint8_t op) {
  switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
    case D3DTOP_PREMODULATE: return 2;
    case D3DTOP_SELECTARG2: return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return 7;
    case D3DTOP_DISABLE: return 0;
    default: return 6;
  }
}

size_t FixedFunctionVertexKey::Hash() const { return HashBytes(this, sizeof *this); }
size_t FixedFunctionPixelKey::Hash() const { return HashBytes(this, sizeof *this); }
size_t FixedFunctionKey::Hash() const { return HashBytes(this, sizeof *this); }
size_t PixelEpilogueKey::Hash() const { return HashBytes(this, sizeof *this); }

FixedFunctionKey MakeFixedFunctionKey(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout) {
  FixedFunctionKey key;
  const LayoutFacts facts = ReadLayout(layout);
  const bool vertexShader = static_cast<bool>(state.vertexShader);
  // The pixel half must be complete first, because MakeVertexKey reads its stage count and texture
  // kinds.
  if (!state.pixelShader) MakePixelKey(state, facts, vertexShader, key.pixel);
  if (!vertexShader) MakeVertexKey(state, facts, state.pixelShader ? nullptr : &key.pixel, key.vertex);
  return key;
}

PixelEpilogueKey MakePixelEpilogueKey(const DeviceState &state, DWORD pixelShaderVersion) {
  PixelEpilogueKey key;
  const auto &rs = state.renderStates;
  // A version of 0 means no pixel shader. The major number is in the second byte, so 0xFFFF0200
  // gives 2; from version 3 on the shader does its own fog.
  const DWORD major = pixelShaderVersion ? (pixelShaderVersion >> 8) & 0xFF : 0;
  if (rs[D3DRS_FOGENABLE] && major < 3) {
    const DWORD table = rs[D3DRS_FOGTABLEMODE];
    if (table == D3DFOG_EXP || table == D3DFOG_EXP2 || table == D3DFOG_LINEAR) {
      key.fog = 2;
      key.tableMode = static_cast<uint8_t>(table);
      const D3DMATRIX &p = state.transforms[D3DTS_PROJECTION];
      // A last column of (0, 0, 0, 1) is an affine projection and fogs by depth z. A perspective
      // matrix, with _34 = 1 and _44 = 0, fogs by w instead.
      key.tableW = (p._14 != 0 || p._24 != 0 || p._34 != 0 || p._44 != 1) ? 1 : 0;
    } else {
      key.fog = 1;
    }
  }
  // Set only for pixel shaders, since the fixed-function pixel key has its own sprite flag.
  key.pointSprite = pixelShaderVersion && rs[D3DRS_POINTSPRITEENABLE] ? 1 : 0;
  const DWORD func = rs[D3DRS_ALPHAFUNC];
  // ALWAYS passes every fragment, so it is left out like a disabled test; the stored values 1 to 7
  // index the generator's comparison table.
  if (rs[D3DRS_ALPHATESTENABLE] && func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS) key.alphaFunc = static_cast<uint8_t>(func);
  return key;
}

}  // namespace fernmoor::d3d9
