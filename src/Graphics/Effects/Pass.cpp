/*
 * Gathers the states, textures, transforms and shaders of one pass and sends them to the device in
 * Apply. Entries hold shared variables rather than values, so a changed variable takes effect at
 * the next Apply without rebuilding the pass. A literal value gets a local variable of its own,
 * which lets Apply treat both cases alike. RebindVariables points the entries at another set of
 * variables by name.
 */
#include "Engine/Graphics/Pass.h"

#include <algorithm>
#include <iterator>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Technique.h"

namespace {
Pass::Variable Local(const char *name, Pass::Variable given) {
  return given ? given : std::make_shared<EffectVariable>(name, std::string());
}
}  // namespace

void Pass::AddTextureStageState(int stage, int type, DWORD value, Variable variable) {
  // Must be read before Local fills the pointer in; afterwards a given variable and a new one look
  // the same. The value argument is ignored when a variable is given, so that a shared variable
  // isn't overwritten.
  bool local = !variable;
  variable = Local("LocalTextureStageState", std::move(variable));
  if (local) variable->SetDword(value);
  textureStageStates.push_back({stage, type, std::move(variable)});
}

void Pass::AddSamplerState(int sampler, int type, DWORD value, Variable variable) {
  bool local = !variable;
  variable = Local("LocalSamplerState", std::move(variable));
  if (local) variable->SetDword(value);
  samplerStates.push_back({sampler, type, std::move(variable)});
}

void Pass::AddRenderState(int type, DWORD value, Variable variable) {
  bool local = !variable;
  variable = Local("LocalRenderState", std::move(variable));
  if (local) variable->SetDword(value);
  renderStates.push_back({type, std::move(variable)});
}

void Pass::AddTexture(int stage, Variable variable) {
  bool local = !variable;
  variable = Local("LocalTexture", std::move(variable));
  // Setting null still fixes the kind to VK_TEXTURE.
  if (local) variable->SetTexture(nullptr);
  textures.push_back({stage, std::move(variable)});
}

void Pass::AddTransform(int type, Variable variable) {
  // A local transform variable gets no value here and so holds the identity matrix from its
  // constructor.
  transforms.push_back({type, Local("LocalTransformationVariable", std::move(variable))});
}

// A null matchVariable makes the entry match unconditionally. Apply takes the first match, so such
// a fallback belongs after the conditional entries.
void Pass::AddPixelShader(IDirect3DPixelShader9 *shader, Variable matchVariable, int matchValue) {
  pixelShaders.push_back({matchValue, std::move(matchVariable), ComRef<IDirect3DPixelShader9>(shader)});
}

void Pass::AddVertexShader(IDirect3DVertexShader9 *shader, IDirect3DVertexDeclaration9 *declaration,
                           Variable matchVariable, int matchValue) {
  vertexShaders.push_back({matchValue, std::move(matchVariable), ComRef<IDirect3DVertexShader9>(shader),
                           ComRef<IDirect3DVertexDeclaration9>(declaration)});
}

// The variable is stored as given, with no local substitute, and must not be null because Upload
// dereferences it.
void Pass::AddPixelShaderConstant(int reg, ShaderConstantType type, Variable variable) {
  pixelShaderConstants.push_back({reg, type, std::move(variable)});
}

void Pass::AddVertexShaderConstant(int reg, ShaderConstantType type, Variable variable) {
  vertexShaderConstants.push_back({reg, type, std::move(variable)});
}

// The pass takes its own copy, so later changes to the caller's value don't reach it. For arrays
// only the pointer is copied, and the elements must stay alive.
void Pass::AddPixelShaderConstantValue(int reg, ShaderConstantType type, const EffectVariable &value) {
  auto variable = std::make_shared<EffectVariable>("LocalPixelShaderConstant", std::string());
  variable->CopyValue(value);
  // An unnamed value keeps the local name, so a copy of the technique never rebinds it to the variable
  // that "Variable:" alone names.
  if (variable->name.empty()) variable->name = "LocalPixelShaderConstant";
  pixelShaderConstants.push_back({reg, type, std::move(variable)});
}

void Pass::AddVertexShaderConstantValue(int reg, ShaderConstantType type, const EffectVariable &value) {
  auto variable = std::make_shared<EffectVariable>("LocalVertexShaderConstant", std::string());
  variable->CopyValue(value);
  // An unnamed value keeps the local name, so a copy of the technique never rebinds it to the variable
  // that "Variable:" alone names.
  if (variable->name.empty()) variable->name = "LocalVertexShaderConstant";
  vertexShaderConstants.push_back({reg, type, std::move(variable)});
}

// Flags add up over several calls until Clear: {"Position", "TexCoord"} gives 1 | 4 = 5. A word
// that isn't in the table counts as VI_POSITION.
void Pass::SetVertexInputs(const std::vector<std::string> &semantics) {
  // Word i stands for flag 1 << i.
  static const char *const words[] = {"Position", "Normal", "TexCoord", "Tangent", "Binormal"};
  // Ties the table's length to the enum: five words make the last flag 1 << 4 = 16. It doesn't
  // check the order of the words in between.
  static_assert(VI_BINORMAL == 1u << (std::size(words) - 1));
  for (const std::string &name : semantics) {
    unsigned flag = VI_POSITION;
    for (unsigned i = 0; i < std::size(words); ++i)
      if (name == words[i]) flag = 1u << i;
    m_VertexInputs |= flag;
  }
}

void Pass::Clear() {
  textureStageStates.clear();
  samplerStates.clear();
  renderStates.clear();
  textures.clear();
  transforms.clear();
  pixelShaders.clear();
  vertexShaders.clear();
  pixelShaderConstants.clear();
  vertexShaderConstants.clear();
  m_VertexInputs = 0;
}

// Entries whose name is not in the table, or is there with a null variable, keep the variable they
// have. The null test in the lambda is for match variables, which are optional.
void Pass::RebindVariables(const VariableTable &table) {
  auto rebind = [&table](Variable &variable) {
    if (!variable) return;
    auto found = table.find(variable->name);
    if (found != table.end() && found->second.variable) variable = found->second.variable;
  };
  for (auto &e : textureStageStates) rebind(e.variable);
  for (auto &e : samplerStates) rebind(e.variable);
  for (auto &e : renderStates) rebind(e.variable);
  for (auto &e : textures) rebind(e.variable);
  for (auto &e : transforms) rebind(e.variable);
  for (auto &e : pixelShaderConstants) rebind(e.variable);
  for (auto &e : vertexShaderConstants) rebind(e.variable);
  for (auto &e : pixelShaders) rebind(e.matchVariable);
  for (auto &e : vertexShaders) rebind(e.matchVariable);
}

namespace {
template <class Entry> bool Matches(const Entry &entry) {
  // The cast lets a negative match value compare by its bits: -1 matches a dword of 0xFFFFFFFF.
  return !entry.matchVariable || entry.matchVariable->dword == DWORD(entry.matchValue);
}

// The third argument of set counts registers of four floats, so a matrix takes 4 and an array of
// 10 matrices takes 40. An empty array is skipped, which leaves its registers as they were.
template <class Setter>
void Upload(const std::vector<Pass::ShaderConstantEntry> &entries, Setter set) {
  for (const auto &e : entries) {
    const EffectVariable &v = *e.variable;
    UINT reg = UINT(e.reg);
    switch (e.type) {
    case SCT_FLOAT4:
      set(reg, &v.float4.x, 1);
      break;
    case SCT_MATRIX:
      set(reg, &v.matrix._11, 4);
      break;
    case SCT_MATRIX_ARRAY:
      if (v.matrixArray && v.matrixArrayCount) set(reg, &v.matrixArray[0]._11, UINT(4 * v.matrixArrayCount));
      break;
    // Both kinds read float4Array, so a 4X3 array has to be supplied through SetFloat4Array. Its
    // count is already in registers and isn't multiplied.
    case SCT_MATRIX_ARRAY_4X3:
    case SCT_FLOAT4_ARRAY:
      if (v.float4Array && v.float4ArrayCount) set(reg, &v.float4Array[0].x, UINT(v.float4ArrayCount));
      break;
    }
  }
}
}  // namespace

void Pass::Apply() const {
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DDevice9 *device = rd->m_Device;
  for (const auto &e : renderStates) rd->SetRenderState(D3DRENDERSTATETYPE(e.type), e.variable->dword);
  // Tracks the highest stage or sampler that the pass touches; -1 means none.
  int last = -1;
  for (const auto &e : textureStageStates) {
    rd->SetTextureStageState(DWORD(e.stage), D3DTEXTURESTAGESTATETYPE(e.type), e.variable->dword);
    last = std::max(last, e.stage);
  }
  for (const auto &e : samplerStates) {
    rd->SetSamplerState(DWORD(e.sampler), D3DSAMPLERSTATETYPE(e.type), e.variable->dword);
    last = std::max(last, e.sampler);
  }
  for (const auto &e : textures) {
    if (device) device->SetTexture(DWORD(e.stage), e.variable->texture);
    last = std::max(last, e.stage);
  }
  // The fixed-function texture cascade ends at the first disabled stage. If the pass uses stages 0
  // and 1, last is 1 and stage 2 is switched off; with no entries that is stage 0. The test keeps
  // the stage number at 7 or below.
  if (last < 7) {
    DWORD stage = DWORD(last + 1);
    rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    if (device) device->SetTexture(stage, nullptr);
  }
  for (const auto &e : transforms) rd->SetTransform(D3DTRANSFORMSTATETYPE(e.type), &e.variable->matrix);

  // Conditions are read at each Apply, so changing a match variable selects another shader next
  // time.
  auto pixel = std::find_if(pixelShaders.begin(), pixelShaders.end(), Matches<PixelShaderEntry>);
  if (pixel != pixelShaders.end()) {
    if (device)
      Upload(pixelShaderConstants,
             [device](UINT r, const float *d, UINT n) { device->SetPixelShaderConstantF(r, d, n); });
    if (device) device->SetPixelShader(pixel->shader.get());
  } else if (device) {
    // A null pixel shader returns the device to fixed-function pixel processing, so a shader from
    // an earlier pass doesn't stay bound.
    device->SetPixelShader(nullptr);
  }

  auto vertex = std::find_if(vertexShaders.begin(), vertexShaders.end(), Matches<VertexShaderEntry>);
  if (vertex == vertexShaders.end()) return;
  if (device)
    Upload(vertexShaderConstants,
           [device](UINT r, const float *d, UINT n) { device->SetVertexShaderConstantF(r, d, n); });
  // Each stage goes back to its own coordinate set with no texture transform. This runs after the
  // pass's texture stage states and therefore replaces any values they gave for these two types.
  for (DWORD stage = 0; stage < 8; ++stage) {
    rd->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    rd->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  }
  if (device) {
    device->SetVertexShader(vertex->shader.get());
    device->SetVertexDeclaration(vertex->declaration.get());
  }
}
