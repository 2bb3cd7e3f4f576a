// Applying an effect's passes to the device, and saving and restoring what they change.
#include <algorithm>

#include "Effect.h"
#include "EffectValues.h"

namespace fernmoor::effect {
namespace {

// Packs up to four floats, in red, green, blue, alpha order, into the 0xAARRGGBB layout of
// Direct3D. A missing colour channel reads as 0 and a missing alpha as 1, so {1, 0.5, 0} is
// opaque. Each channel is clamped and then rounded to the nearest step: 0.5 becomes 0.5 * 255 +
// 0.5 = 128, which gives 0xFFFF8000.
DWORD ColorOf(const std::vector<float> &v) {
  auto channel = [&](size_t i, float fallback) {
    const float f = i < v.size() ? v[i] : fallback;
    return static_cast<DWORD>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  return (channel(3, 1.0f) << 24) | (channel(0, 0.0f) << 16) | (channel(1, 0.0f) << 8) | channel(2, 0.0f);
}

// Unlike ColorOf, a missing alpha is 0 here and nothing is clamped, so light and material colours
// above 1 reach the device as given.
D3DCOLORVALUE ColorValue(const std::vector<float> &v) {
  D3DCOLORVALUE c{};
  c.r = v.size() > 0 ? v[0] : 0.0f;
  c.g = v.size() > 1 ? v[1] : 0.0f;
  c.b = v.size() > 2 ? v[2] : 0.0f;
  c.a = v.size() > 3 ? v[3] : 0.0f;
  return c;
}

D3DVECTOR Vector(const std::vector<float> &v) {
  D3DVECTOR out{};
  out.x = v.size() > 0 ? v[0] : 0.0f;
  out.y = v.size() > 1 ? v[1] : 0.0f;
  out.z = v.size() > 2 ? v[2] : 0.0f;
  return out;
}

// An indexed state adds its index to the base transform: a base of 256 with index 3 selects 259.
// ApplyState and SaveStates both go through here, so the transform saved is the one that gets
// overwritten.
D3DTRANSFORMSTATETYPE TransformOf(const StateInfo &state, DWORD index) {
  return static_cast<D3DTRANSFORMSTATETYPE>(state.indexed ? state.type + index : state.type);
}

}  // namespace

// Walks the whole list, so if a sampler assigns its texture more than once the last assignment
// wins, and a last one that is not a parameter gives null. No reference is added to the result, so
// the caller must not release it.
IDirect3DBaseTexture9 *CEffect::SamplerTexture(const Parameter &sampler) const {
  IDirect3DBaseTexture9 *texture = nullptr;
  for (const StateAssignment &s : sampler.def.samplerStates) {
    if (s.state->group != StateGroup::Texture) continue;
    texture = s.value.kind == StateValue::kParameter ? m_parameters[static_cast<size_t>(s.value.parameter)]->texture
                                                     : nullptr;
  }
  return texture;
}

// Sums the sampler's own version and those of the parameters its states refer to, so that one
// number shows a change in any of them. With the sampler at 2 and its texture parameter at 5 the
// result is 7; raising the latter to 6 gives 8. Comparing sums relies on versions that do not go
// down, since a fall in one could cancel a rise in another.
std::uint64_t CEffect::SamplerVersion(const Parameter &sampler) const {
  std::uint64_t version = sampler.version;
  for (const StateAssignment &s : sampler.def.samplerStates)
    if (s.value.kind == StateValue::kParameter) version += m_parameters[static_cast<size_t>(s.value.parameter)]->version;
  return version;
}

void CEffect::ApplySampler(const Parameter &sampler, DWORD stage) {
  bool texture = false;
  for (const StateAssignment &s : sampler.def.samplerStates) {
    if (s.state->group == StateGroup::Texture) {
      texture = true;
      continue;
    }
    // The stage is known only to the caller. A copy of the assignment receives it, so the shared
    // sampler definition stays unchanged and can be applied to several stages.
    StateAssignment onStage = s;
    onStage.index = stage;
    ApplyState(onStage);
  }
  // Set once after the loop, and only if the sampler has a texture state. Without one the stage
  // keeps its current texture; with one that resolves to null the stage is cleared.
  if (texture) m_device->SetTexture(stage, SamplerTexture(sampler));
}

// Resolves the assigned value first and then dispatches on the state's group. The value is
// prepared in two forms, a float list for vectors, matrices and constants and a single DWORD for
// scalar states, and each group takes the one it needs. ApplySampler calls back into this method
// for every sampler state it puts on a stage.
void CEffect::ApplyState(const StateAssignment &assignment) {
  const StateInfo &state = *assignment.state;
  const StateValue &value = assignment.value;
  const Parameter *parameter =
      value.kind == StateValue::kParameter ? m_parameters[static_cast<size_t>(value.parameter)].get() : nullptr;
  std::vector<float> floats;
  if (parameter) {
    // The stored words carry no type of their own, so the parameter's type goes along to tell
    // StoredFloat how to read each one.
    for (DWORD d : parameter->def.values) floats.push_back(StoredFloat(parameter->def.type, d));
  } else {
    floats = value.numbers;
  }
  // One DWORD as the state's kind wants it. Texture, sampler and shader parameters hold no numbers.
  const bool numeric = parameter && !parameter->def.values.empty();
  const DWORD stored = numeric ? parameter->def.values[0] : 0;
  const float first = floats.empty() ? 0.0f : floats[0];
  DWORD dword = 0;
  switch (state.kind) {
    case ValueKind::Float:
      // Direct3D takes float states through a DWORD argument, so the bit pattern is passed on:
      // 1.0f travels as 0x3F800000, not as 1.
      dword = FloatBits(first);
      break;
    case ValueKind::Color:
      // An integer is taken as a colour that is already packed, so a literal 0xFF00FF00 passes
      // unchanged, while floats are channels for ColorOf to pack. For a parameter the declared
      // type decides, for a literal isInteger does.
      if (parameter ? parameter->def.type != D3DXPT_FLOAT : value.isInteger) dword = parameter ? stored : value.dword;
      else dword = ColorOf(floats);
      break;
    case ValueKind::Bool:
      // An integer literal is tested as a DWORD, anything else by its first float. The result is
      // exactly 0 or 1, so 5 becomes 1.
      dword = (!parameter && value.isInteger ? value.dword != 0 : first != 0.0f) ? 1 : 0;
      break;
    default:
      // A parameter that is not a float hands over its stored word directly. Going through first
      // would lose bits, because a float holds integers exactly only up to 2^24.
      if (parameter) dword = parameter->def.type == D3DXPT_FLOAT ? DwordOf(first) : stored;
      else dword = value.isInteger ? value.dword : DwordOf(first);
      break;
  }
  const DWORD index = assignment.index;
  switch (state.group) {
    case StateGroup::Render:
      m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state.type), dword);
      break;
    case StateGroup::TextureStage:
      m_device->SetTextureStageState(index, static_cast<D3DTEXTURESTAGESTATETYPE>(state.type), dword);
      break;
    case StateGroup::Sampler:
      m_device->SetSamplerState(index, static_cast<D3DSAMPLERSTATETYPE>(state.type), dword);
      break;
    case StateGroup::Texture:
      m_device->SetTexture(index, parameter ? parameter->texture : nullptr);
      break;
    case StateGroup::SamplerRef:
      // A sampler parameter brings its own states and texture, which go to the stage named by this
      // index. Any other value just unbinds the texture and leaves the sampler states alone.
      if (parameter) ApplySampler(*parameter, index);
      else m_device->SetTexture(index, nullptr);
      break;
    case StateGroup::VertexShader:
      // A value that is not a shader binds null, which returns Direct3D 9 to fixed-function vertex
      // processing. The shader's constants and samplers are not sent here but by ApplyShader.
      m_device->SetVertexShader(value.kind == StateValue::kShader
                                    ? m_shaders[static_cast<size_t>(value.shader)].vertexShader
                                    : nullptr);
      break;
    case StateGroup::PixelShader:
      m_device->SetPixelShader(value.kind == StateValue::kShader
                                   ? m_shaders[static_cast<size_t>(value.shader)].pixelShader
                                   : nullptr);
      break;
    case StateGroup::Transform: {
      D3DMATRIX m{};
      // Fills the matrix row by row, so float 6 goes to m[1][2]. A shorter list leaves the rest at
      // 0, and floats past the sixteenth are ignored.
      for (size_t i = 0; i < 16 && i < floats.size(); ++i) m.m[i / 4][i % 4] = floats[i];
      m_device->SetTransform(TransformOf(state, index), &m);
      break;
    }
    case StateGroup::LightEnable:
      m_device->LightEnable(index, dword ? TRUE : FALSE);
      break;
    case StateGroup::Light: {
      D3DLIGHT9 light{};
      // An assignment changes one field, but Direct3D sets a light as a whole. Reading the current
      // light first lets a new diffuse colour keep the position and range set earlier.
      m_device->GetLight(index, &light);
      switch (state.type) {
        case kLightType: light.Type = static_cast<D3DLIGHTTYPE>(dword); break;
        case kLightDiffuse: light.Diffuse = ColorValue(floats); break;
        case kLightSpecular: light.Specular = ColorValue(floats); break;
        case kLightAmbient: light.Ambient = ColorValue(floats); break;
        case kLightPosition: light.Position = Vector(floats); break;
        case kLightDirection: light.Direction = Vector(floats); break;
        // For a state of kind Float, dword holds the bits of the number from the conversion above,
        // and BitsFloat turns them back into it.
        case kLightRange: light.Range = BitsFloat(dword); break;
        case kLightFalloff: light.Falloff = BitsFloat(dword); break;
        case kLightAttenuation0: light.Attenuation0 = BitsFloat(dword); break;
        case kLightAttenuation1: light.Attenuation1 = BitsFloat(dword); break;
        case kLightAttenuation2: light.Attenuation2 = BitsFloat(dword); break;
        case kLightTheta: light.Theta = BitsFloat(dword); break;
        case kLightPhi: light.Phi = BitsFloat(dword); break;
        default: break;
      }
      m_device->SetLight(index, &light);
      break;
    }
    case StateGroup::Material: {
      D3DMATERIAL9 material{};
      m_device->GetMaterial(&material);
      switch (state.type) {
        case kMaterialDiffuse: material.Diffuse = ColorValue(floats); break;
        case kMaterialAmbient: material.Ambient = ColorValue(floats); break;
        case kMaterialSpecular: material.Specular = ColorValue(floats); break;
        case kMaterialEmissive: material.Emissive = ColorValue(floats); break;
        case kMaterialPower: material.Power = BitsFloat(dword); break;
        default: break;
      }
      m_device->SetMaterial(&material);
      break;
    }
    case StateGroup::ClipPlane: {
      float plane[4] = {};
      for (size_t i = 0; i < 4 && i < floats.size(); ++i) plane[i] = floats[i];
      m_device->SetClipPlane(index, plane);
      break;
    }
    case StateGroup::VertexShaderConstant:
    case StateGroup::PixelShaderConstant: {
      // The device takes whole registers of four floats, so the list is padded with zeros: 5
      // floats become 8, which is 2 registers. SaveStates rounds the same way, and the two must
      // agree or a register would be changed without being saved.
      std::vector<float> registers((floats.size() + 3) / 4 * 4, 0.0f);
      std::copy(floats.begin(), floats.end(), registers.begin());
      const UINT count = static_cast<UINT>(registers.size() / 4);
      if (count == 0) break;
      if (state.group == StateGroup::VertexShaderConstant) m_device->SetVertexShaderConstantF(index, registers.data(), count);
      else m_device->SetPixelShaderConstantF(index, registers.data(), count);
      break;
    }
  }
}

// Writes a parameter into a shader's constant registers the way the compiled program reads them:
// scalars and vectors packed in their register, array elements one register apart, matrices one
// register per column (one per row when row_major).
static void WriteConstant(const ParameterDef &def, DWORD *registers, size_t registerWords, unsigned byteOffset,
                          unsigned byteSize) {
  // Offset and size come in bytes, while registers is indexed in words of 4 bytes. A constant of
  // 12 bytes at offset 16 covers words 4 to 6, so first is 4 and limit is 7.
  const size_t first = byteOffset / 4;
  const size_t limit = std::min<size_t>(registerWords, first + (byteSize + 3) / 4);
  // Drops words beyond the constant's own size or beyond the register block. A compiled program
  // may use only three registers of a 4x4 matrix, and the fourth must then not overwrite the
  // constant that follows.
  auto put = [&](size_t word, DWORD value) {
    if (first + word < limit) registers[first + word] = value;
  };
  const UINT rows = def.rows, columns = def.columns;
  const size_t elements = std::max<UINT>(def.elements, 1);
  const size_t size = static_cast<size_t>(rows) * columns;
  const bool matrix = def.parameterClass == D3DXPC_MATRIX_ROWS || def.parameterClass == D3DXPC_MATRIX_COLUMNS;
  if (!matrix) {
    // In an array each element starts a new register, so the elements of a float[3] land in words
    // 0, 4 and 8.
    const size_t stride = elements > 1 ? 4 : columns;
    for (size_t e = 0; e < elements; ++e)
      for (size_t c = 0; c < columns; ++c) put(e * stride + c, def.values[e * columns + c]);
    return;
  }
  const bool byRows = def.parameterClass == D3DXPC_MATRIX_ROWS;
  const size_t vectors = byRows ? rows : columns;
  for (size_t e = 0; e < elements; ++e)
    for (UINT r = 0; r < rows; ++r)
      for (UINT c = 0; c < columns; ++c) {
        // The values lie row by row whatever the class; only the target differs. In a 3x4 matrix
        // kept by columns, row 1 column 2 is value 1 * 4 + 2 = 6 and goes to register 2, component
        // 1, which is word 9. Kept by rows it goes to register 1, component 2, which is word 6.
        const size_t reg = e * vectors + (byRows ? r : c);
        const size_t component = byRows ? c : r;
        put(reg * 4 + component, def.values[e * size + r * columns + c]);
      }
}

// Sends the constants and samplers a shader reads; the shader itself is bound by ApplyState. The
// applied record holds what was last sent: a shadow copy of the registers and the version behind
// each constant and sampler. With all false, only entries whose version differs go out. A negative
// index means there is no shader, and the record is marked as belonging to none.
void CEffect::ApplyShader(AppliedShader *applied, int shader, bool all) {
  if (shader < 0) {
    applied->shader = -1;
    return;
  }
  const EffectShader &s = m_shaders[static_cast<size_t>(shader)];
  if (applied->shader != shader) {
    applied->shader = shader;
    applied->constantVersions.assign(s.constants.size(), 0);
    applied->samplerVersions.assign(s.samplers.size(), 0);
    applied->registers.assign(static_cast<size_t>(s.registerCount) * 4, 0);
    // The versions were just reset to 0 and say nothing about this shader, so comparing them could
    // skip a parameter whose version is 0. Everything is sent once instead.
    all = true;
  }
  // Starts as an empty range, so if no constant is written the test low < high fails and the
  // device is not called.
  unsigned low = s.registerCount, high = 0;
  for (size_t i = 0; i < s.constants.size(); ++i) {
    const EffectShader::Constant &c = s.constants[i];
    const Parameter &p = *m_parameters[static_cast<size_t>(c.parameter)];
    if (!all && applied->constantVersions[i] == p.version) continue;
    applied->constantVersions[i] = p.version;
    WriteConstant(p.def, applied->registers.data(), applied->registers.size(), c.byteOffset, c.byteSize);
    // Widens the range to the registers touched, with the end rounded up. 16 bytes at offset 32
    // give 2 to 3 and 8 bytes at offset 80 give 5 to 6, so registers 2 to 5 go out in one call.
    // Unchanged registers in between are sent again from the shadow copy, which therefore has to
    // stay complete.
    low = std::min(low, c.byteOffset / 16);
    high = std::max(high, (c.byteOffset + c.byteSize + 15) / 16);
  }
  high = std::min(high, s.registerCount);
  if (low < high) {
    const float *data = reinterpret_cast<const float *>(applied->registers.data()) + static_cast<size_t>(low) * 4;
    if (s.pixel) m_device->SetPixelShaderConstantF(low, data, high - low);
    else m_device->SetVertexShaderConstantF(low, data, high - low);
  }
  for (size_t i = 0; i < s.samplers.size(); ++i) {
    const EffectShader::Sampler &sampler = s.samplers[i];
    const Parameter &p = *m_parameters[static_cast<size_t>(sampler.parameter)];
    const std::uint64_t version = SamplerVersion(p);
    if (!all && applied->samplerVersions[i] == version) continue;
    applied->samplerVersions[i] = version;
    ApplySampler(p, sampler.stage);
  }
}

// Records one device state for RestoreStates and skips one that is already on the list. For
// constants the length is part of the match, so ranges with the same start and different lengths
// are saved separately. Where a device read fails and valid becomes false, the restore leaves that
// state alone.
void CEffect::SaveOne(StateGroup group, DWORD index, DWORD type, DWORD count) {
  for (const SavedState &saved : m_saved)
    if (saved.group == group && saved.index == index && saved.type == type && saved.constants.size() == count * 4)
      return;
  SavedState saved;
  saved.group = group;
  saved.index = index;
  saved.type = type;
  IDirect3DDevice9 *d = m_device;
  switch (group) {
    case StateGroup::Render:
      saved.valid = SUCCEEDED(d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(type), &saved.value));
      break;
    case StateGroup::TextureStage:
      saved.valid = SUCCEEDED(d->GetTextureStageState(index, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &saved.value));
      break;
    case StateGroup::Sampler:
      saved.valid = SUCCEEDED(d->GetSamplerState(index, static_cast<D3DSAMPLERSTATETYPE>(type), &saved.value));
      break;
    case StateGroup::Texture: {
      IDirect3DBaseTexture9 *texture = nullptr;
      // A successful GetTexture adds a reference, as do the shader getters below. The saved entry
      // owns it until RestoreStates, so the object stays alive even if its other owners let go
      // while the effect is active.
      saved.valid = SUCCEEDED(d->GetTexture(index, &texture));
      saved.object = texture;
      break;
    }
    case StateGroup::VertexShader: {
      IDirect3DVertexShader9 *shader = nullptr;
      saved.valid = SUCCEEDED(d->GetVertexShader(&shader));
      saved.object = shader;
      break;
    }
    case StateGroup::PixelShader: {
      IDirect3DPixelShader9 *shader = nullptr;
      saved.valid = SUCCEEDED(d->GetPixelShader(&shader));
      saved.object = shader;
      break;
    }
    case StateGroup::Transform:
      saved.valid = SUCCEEDED(d->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(type), &saved.matrix));
      break;
    case StateGroup::LightEnable: {
      // A light never set reads as an error: it was off.
      BOOL enabled = FALSE;
      if (FAILED(d->GetLightEnable(index, &enabled))) enabled = FALSE;
      saved.value = enabled ? 1 : 0;
      break;
    }
    case StateGroup::Light:
      saved.valid = SUCCEEDED(d->GetLight(index, &saved.light));
      break;
    case StateGroup::Material:
      saved.valid = SUCCEEDED(d->GetMaterial(&saved.material));
      break;
    case StateGroup::ClipPlane:
      saved.valid = SUCCEEDED(d->GetClipPlane(index, saved.vector));
      break;
    case StateGroup::VertexShaderConstant:
    case StateGroup::PixelShaderConstant:
      // Sized before the device fills it. The duplicate check compares this size, and the restore
      // derives its register count from it: 8 floats are 2 registers.
      saved.constants.assign(static_cast<size_t>(count) * 4, 0.0f);
      saved.valid = count > 0 && SUCCEEDED(group == StateGroup::VertexShaderConstant
                                               ? d->GetVertexShaderConstantF(index, saved.constants.data(), count)
                                               : d->GetPixelShaderConstantF(index, saved.constants.data(), count));
      break;
    case StateGroup::SamplerRef:
      return;  // saved as its sampler states and texture
  }
  m_saved.push_back(std::move(saved));
}

// Called once from Begin for all passes of the technique, so the values read are those from before
// the first pass and End can undo all passes together. The flags leave out everything, or the
// shaders with their constants, or the states and textures that come through samplers.
void CEffect::SaveStates(const Technique &technique, DWORD flags) {
  if (flags & D3DXFX_DONOTSAVESTATE) return;
  const bool shaders = !(flags & D3DXFX_DONOTSAVESHADERSTATE);
  const bool samplers = !(flags & D3DXFX_DONOTSAVESAMPLERSTATE);
  auto saveSampler = [&](const Parameter &sampler, DWORD stage) {
    if (!samplers) return;
    // A texture is identified by its stage alone, so its type is stored as 0 and two samplers on
    // the same stage share one entry.
    for (const StateAssignment &s : sampler.def.samplerStates)
      SaveOne(s.state->group, stage, s.state->group == StateGroup::Texture ? 0 : s.state->type);
  };
  for (const auto &pass : technique.passes) {
    for (const StateAssignment &s : pass->states) {
      const StateInfo &state = *s.state;
      switch (state.group) {
        case StateGroup::VertexShader:
        case StateGroup::PixelShader:
          if (shaders) SaveOne(state.group, 0, 0);
          break;
        case StateGroup::VertexShaderConstant:
        case StateGroup::PixelShaderConstant: {
          const size_t floats = s.value.kind == StateValue::kParameter
                                    ? m_parameters[static_cast<size_t>(s.value.parameter)]->def.values.size()
                                    : s.value.numbers.size();
          if (shaders && floats) SaveOne(state.group, s.index, 0, static_cast<DWORD>((floats + 3) / 4));
          break;
        }
        case StateGroup::Sampler:
          if (samplers) SaveOne(state.group, s.index, state.type);
          break;
        case StateGroup::SamplerRef:
          if (s.value.kind == StateValue::kParameter)
            saveSampler(*m_parameters[static_cast<size_t>(s.value.parameter)], s.index);
          break;
        case StateGroup::Transform:
          // The resolved transform goes into type and index stays 0, because RestoreStates hands
          // type straight to SetTransform and has no StateInfo to resolve it with.
          SaveOne(state.group, 0, TransformOf(state, s.index));
          break;
        case StateGroup::Material:
          SaveOne(state.group, 0, 0);
          break;
        default:
          // Lights, light switches, clip planes and textures are saved by index with type 0.
          // Setting the diffuse colour, position and range of light 0 therefore makes one entry,
          // not three.
          SaveOne(state.group, s.index, state.group == StateGroup::Render || state.group == StateGroup::TextureStage ? state.type : 0);
          break;
      }
    }
    for (int shader : {pass->vertexShader, pass->pixelShader}) {
      if (shader < 0) continue;
      const EffectShader &s = m_shaders[static_cast<size_t>(shader)];
      // ApplyShader sends constants only within registers 0 to registerCount - 1, so saving this
      // block covers all it can change.
      if (shaders && s.registerCount)
        SaveOne(s.pixel ? StateGroup::PixelShaderConstant : StateGroup::VertexShaderConstant, 0, 0, s.registerCount);
      for (const EffectShader::Sampler &sampler : s.samplers)
        saveSampler(*m_parameters[static_cast<size_t>(sampler.parameter)], sampler.stage);
    }
  }
}

void CEffect::RestoreStates() {
  IDirect3DDevice9 *d = m_device;
  for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
    SavedState &s = *it;
    if (s.valid) {
      switch (s.group) {
        case StateGroup::Render:
          d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), s.value);
          break;
        case StateGroup::TextureStage:
          d->SetTextureStageState(s.index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), s.value);
          break;
        case StateGroup::Sampler:
          d->SetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(s.type), s.value);
          break;
        case StateGroup::Texture:
          d->SetTexture(s.index, static_cast<IDirect3DBaseTexture9 *>(s.object));
          break;
        case StateGroup::VertexShader:
          d->SetVertexShader(static_cast<IDirect3DVertexShader9 *>(s.object));
          break;
        case StateGroup::PixelShader:
          d->SetPixelShader(static_cast<IDirect3DPixelShader9 *>(s.object));
          break;
        case StateGroup::Transform:
          d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(s.type), &s.matrix);
          break;
        case StateGroup::LightEnable:
          d->LightEnable(s.index, s.value ? TRUE : FALSE);
          break;
        case StateGroup::Light:
          d->SetLight(s.index, &s.light);
          break;
        case StateGroup::Material:
          d->SetMaterial(&s.material);
          break;
        case StateGroup::ClipPlane:
          d->SetClipPlane(s.index, s.vector);
          break;
        case StateGroup::VertexShaderConstant:
          d->SetVertexShaderConstantF(s.index, s.constants.data(), static_cast<UINT>(s.constants.size() / 4));
          break;
        case StateGroup::PixelShaderConstant:
          d->SetPixelShaderConstantF(s.index, s.constants.data(), static_cast<UINT>(s.constants.size() / 4));
          break;
        case StateGroup::SamplerRef:
          break;
      }
    }
    // The device holds its own reference to what was just set, so the one taken in SaveOne can go.
    // Releasing before the set call could destroy an object that nobody else holds.
    if (s.object) s.object->Release();
  }
  m_saved.clear();
}

// Opens a run of the effect: after it come BeginPass, any number of CommitChanges and EndPass for
// each pass, then End. A second Begin before End is refused, as is one without a current
// technique. pPasses may be null.
HRESULT CEffect::Begin(UINT *pPasses, DWORD Flags) {
  if (m_begun || !m_current) return D3DERR_INVALIDCALL;
  m_begun = true;
  // Passes are taken from this pointer until End, so a change of m_current in between does not
  // affect the run in progress.
  m_begunTechnique = m_current;
  m_pass = nullptr;
  SaveStates(*m_current, Flags);
  if (pPasses) *pPasses = static_cast<UINT>(m_current->passes.size());
  return D3D_OK;
}

HRESULT CEffect::BeginPass(UINT Pass) {
  // Passes are counted from 0 and do not nest: the open one must be closed by EndPass before the
  // next begins.
  if (!m_begun || m_pass || Pass >= m_begunTechnique->passes.size()) return D3DERR_INVALIDCALL;
  m_pass = m_begunTechnique->passes[Pass].get();
  m_appliedStates.clear();
  for (const StateAssignment &state : m_pass->states) {
    ApplyState(state);
    // Notes the version just sent, for CommitChanges to compare with. A sampler reference needs
    // the combined version, since its texture parameter can change while the sampler parameter
    // does not. Literals get 0 and are not sent again.
    const std::uint64_t version = state.value.kind == StateValue::kParameter
                                      ? (state.state->group == StateGroup::SamplerRef
                                             ? SamplerVersion(*m_parameters[static_cast<size_t>(state.value.parameter)])
                                             : m_parameters[static_cast<size_t>(state.value.parameter)]->version)
                                      : 0;
    // Keeps a pointer into the pass's state list, so that list must not be altered while the pass
    // is open.
    m_appliedStates.push_back({&state, version});
  }
  // Another pass's constants may have overwritten the registers: send every constant again.
  m_appliedVertex.shader = -1;
  m_appliedPixel.shader = -1;
  // Runs after the states. Where a pass assigns a constant register directly and a shader
  // parameter covers the same one, the parameter's value is the one that remains.
  ApplyShader(&m_appliedVertex, m_pass->vertexShader, true);
  ApplyShader(&m_appliedPixel, m_pass->pixelShader, true);
  return D3D_OK;
}

// Sends what has changed since BeginPass or the previous commit while the pass stays open. A state
// sent at version 4 whose parameter is now at 5 is applied again and noted as 5, so a further call
// sends nothing. Code that changes a parameter has to change its version too, or the new value
// goes unnoticed here.
HRESULT CEffect::CommitChanges() {
  if (!m_pass) return D3DERR_INVALIDCALL;
  for (AppliedState &applied : m_appliedStates) {
    const StateAssignment &state = *applied.assignment;
    if (state.value.kind != StateValue::kParameter) continue;
    const Parameter &p = *m_parameters[static_cast<size_t>(state.value.parameter)];
    const std::uint64_t version = state.state->group == StateGroup::SamplerRef ? SamplerVersion(p) : p.version;
    if (version == applied.version) continue;
    applied.version = version;
    ApplyState(state);
  }
  ApplyShader(&m_appliedVertex, m_pass->vertexShader, false);
  ApplyShader(&m_appliedPixel, m_pass->pixelShader, false);
  return D3D_OK;
}

// Leaves the pass's states on the device; End is what puts the old ones back. The next pass starts
// from whatever this one left.
HRESULT CEffect::EndPass() {
  if (!m_pass) return D3DERR_INVALIDCALL;
  m_pass = nullptr;
  m_appliedStates.clear();
  return D3D_OK;
}

// Also closes a pass that is still open, so End works without a preceding EndPass.
HRESULT CEffect::End() {
  if (!m_begun) return D3DERR_INVALIDCALL;
  m_pass = nullptr;
  m_appliedStates.clear();
  RestoreStates();
  m_begun = false;
  m_begunTechnique = nullptr;
  return D3D_OK;
}

}  // namespace fernmoor::effect
